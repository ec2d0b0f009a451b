// The debugger output calls; the entry's destination is the system's
// (debug_sink.h).
#include "platform/debug_output.h"

#include <cstring>
#include <string>

#include "platform/debug_sink.h"
#include "platform/text.h"

namespace platform {

void OutputDebugStringA(const char* text) {
  if (!text) text = "";
  EmitDebugEntry(text, std::strlen(text));
}

void OutputDebugStringW(const char16_t* text) {
  std::u16string wide = text ? std::u16string(text) : std::u16string();
  bool ok = true;
  std::string narrow = ToUtf8(wide, &ok);
  if (!ok) {
    // Replace bad units one by one rather than losing the whole line.
    narrow.clear();
    for (std::size_t i = 0; i < wide.size(); ++i) {
      char16_t u = wide[i];
      bool high = u >= 0xD800 && u < 0xDC00;
      if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        narrow += ToUtf8(wide.substr(i, 2));
        ++i;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        narrow += "\xEF\xBF\xBD";
      } else {
        narrow += ToUtf8(std::u16string_view(&wide[i], 1));
      }
    }
  }
  EmitDebugEntry(narrow.data(), narrow.size());
}

}  // namespace platform
