/*
 * Creates a size-grip scroll bar whose side scales with the owner's screen resolution. It keeps
 * the grip in the owner's lower right corner, hidden while the owner is maximised, and shows the
 * diagonal sizing cursor over it.
 */
#include "dialog/zn_grippie.h"

#include "platform/painting.h"
#include "platform/resources.h"

bool ZnGrippie::CreateGrip(unsigned id) {
  if (!owner_ || !owner_->m_hWnd) return false;
  platform::HDC dc = platform::GetDC(owner_->m_hWnd);
  // Horizontal plus vertical DPI, divided by 192, averages the two. At 96 by 96 the side is
  // 192*11/192 = 11 pixels, and at 144 by 144 it is 288*11/192 = 16. Without a DC, 192 is assumed.
  int dpi = dc ? platform::GetDeviceCaps(dc, platform::LOGPIXELSX) +
                     platform::GetDeviceCaps(dc, platform::LOGPIXELSY)
               : 192;
  if (dc) platform::ReleaseDC(owner_->m_hWnd, dc);
  side_ = dpi * 11 / 192;
  platform::RECT client;
  owner_->GetClientRect(&client);
  platform::RECT rect{client.right - side_, client.bottom - side_, client.right, client.bottom};
  return Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::SBS_SIZEGRIP, rect, owner_,
                id);
}

void ZnGrippie::FollowOwner() {
  if (!m_hWnd || !owner_ || !owner_->m_hWnd) return;
  if (platform::IsZoomed(owner_->m_hWnd)) {
    ShowWindow(platform::SW_HIDE);
    return;
  }
  platform::RECT client;
  owner_->GetClientRect(&client);
  MoveWindow(int(client.right - side_), int(client.bottom - side_), side_, side_, true);
  ShowWindow(platform::SW_SHOW);
}

platform::LRESULT ZnGrippie::WindowProc(unsigned message, platform::WPARAM wParam,
                                        platform::LPARAM lParam) {
  // Only the client-area hit test, carried in the low word of lParam, changes the cursor.
  // Returning 1 stops the default handling from resetting it.
  if (message == platform::WM_SETCURSOR &&
      platform::LOWORD(platform::WPARAM(lParam)) == unsigned(platform::HTCLIENT)) {
    platform::SetCursor(platform::LoadCursorA(nullptr, platform::IDC_SIZENWSE));
    return 1;
  }
  return CScrollBar::WindowProc(message, wParam, lParam);
}
