// Where one debugger-output entry goes: the system's part of
// OutputDebugStringA/W (debug_output.h). `text` is UTF-8; the sink adds the
// line feed when the text lacks one and writes the entry whole to the
// destination ZN_DEBUG_OUTPUT names (and, on Windows, to the real debugger).
#pragma once

#include <cstddef>

namespace platform {

void EmitDebugEntry(const char* text, std::size_t size);

}  // namespace platform
