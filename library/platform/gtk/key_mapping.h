// GDK key values to this system's virtual keys. No GTK here (the key values
// are X keysyms), so that the table can be checked without a display.
#pragma once

namespace platform::gtk {

// The virtual key of a key value, or 0 for keys the program never sees.
unsigned VirtualKeyFromKeyval(unsigned keyval);

}  // namespace platform::gtk
