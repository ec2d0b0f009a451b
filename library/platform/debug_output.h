// The debugger output: the program's only log.
//
// Destination from ZN_DEBUG_OUTPUT, read at every call so that tests can
// switch it: unset or empty means no debugger is attached and the text is
// dropped; "-" means standard error; anything else is a file appended to.
// Each call is one entry, written whole: the text byte for byte, then a line
// feed unless the text already ends with one.
#pragma once

namespace platform {

void OutputDebugStringA(const char* text);
// Wide text is written as UTF-8; text that is not valid UTF-16 is written
// with U+FFFD in place of each bad unit.
void OutputDebugStringW(const char16_t* text);

}  // namespace platform
