// Asks the user for one file with the common file dialog.
#pragma once

#include <cstddef>

constexpr int kSelectFileAccepted = 5100;
constexpr int kSelectFileCancelled = -5002;
// Longest chosen path returned, in bytes (a terminator follows).
constexpr std::size_t kMaxChosenPath = 253;
// Inputs beyond these limits are refused (the dialog is not shown).
constexpr std::size_t kMaxFilterText = 123;
constexpr std::size_t kMaxInitialFileName = 259;

// mode 0: an existing file to open; a mode with bit 0x20: an open dialog
// without further conditions; any other mode: a save dialog that asks before
// overwriting. `extensions` lists extensions without dot, separated by ','
// or ';'. On acceptance the chosen path is copied into chosenPath (at most
// chosenPathSize bytes with the terminator, and never more than
// kMaxChosenPath characters) and 5100 is returned; otherwise chosenPath is
// untouched and the result is -5002.
int SelectFile(const char* title, const char* defaultPath, const char* extensions, int mode,
               char* chosenPath, std::size_t chosenPathSize);
