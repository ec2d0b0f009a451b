// XML escaping of record values: decoding any text ends cleanly, and
// escaping then decoding gives back every text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qs_string/qs_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts end at their first zero byte.
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string text(bytes, strnlen(bytes, size));
  qsString decoded(text.c_str());
  UnescapeXml(decoded);
  if (decoded.GetLength() > text.size()) std::abort();  // decoding never lengthens a text
  qsString trip(text.c_str());
  EscapeXml(trip);
  UnescapeXml(trip);
  if (std::strcmp(trip.GetText(), text.c_str()) != 0) std::abort();
  return 0;
}
