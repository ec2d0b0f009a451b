// Shader file texts of any bytes: the source handed to the compiler must be
// the text's lines, each ended by exactly one line feed, with only the
// carriage returns before line feeds dropped.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/shader_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string source = ShaderSourceFromText(text);
  // Removing every "\r\n" pair's '\r', and ending the text with '\n' when
  // it has bytes and lacks one, gives the same.
  std::string expected;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected += text[i];
  if (!expected.empty() && expected.back() != '\n') expected += '\n';
  if (source != expected) std::abort();
  return 0;
}
