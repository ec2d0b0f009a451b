#include "platform/gtk/key_mapping.h"

#include "platform/window.h"

namespace platform::gtk {

unsigned VirtualKeyFromKeyval(unsigned keyval) {
  // Letters and digits: the virtual key is the upper-case character.
  if (keyval >= 'a' && keyval <= 'z') return keyval - 'a' + 'A';
  if (keyval >= 'A' && keyval <= 'Z') return keyval;
  if (keyval >= '0' && keyval <= '9') return keyval;
  if (keyval >= 0xFFBE && keyval <= 0xFFC9) return VK_F1 + (keyval - 0xFFBE);  // F1..F12
  switch (keyval) {
    case 0xFF09:  // Tab
    case 0xFE20:  // ISO_Left_Tab (Shift+Tab)
      return VK_TAB;
    case 0xFF0D:  // Return
    case 0xFF8D:  // KP_Enter
      return VK_RETURN;
    case 0xFF1B:
      return VK_ESCAPE;
    case 0x0020:
      return VK_SPACE;
    case 0xFF08:
      return VK_BACK;
    case 0xFF51:
    case 0xFF96:  // KP_Left
      return VK_LEFT;
    case 0xFF52:
    case 0xFF97:
      return VK_UP;
    case 0xFF53:
    case 0xFF98:
      return VK_RIGHT;
    case 0xFF54:
    case 0xFF99:
      return VK_DOWN;
    case 0xFFE1:  // Shift_L
    case 0xFFE2:  // Shift_R
      return VK_SHIFT;
    case 0xFFE3:  // Control_L
    case 0xFFE4:  // Control_R
      return VK_CONTROL;
    case 0xFFE9:  // Alt_L
    case 0xFFEA:  // Alt_R
    case 0xFFE7:  // Meta_L
    case 0xFFE8:  // Meta_R
    case 0xFE03:  // ISO_Level3_Shift (AltGr)
      return VK_MENU;
    default:
      return 0;
  }
}

}  // namespace platform::gtk
