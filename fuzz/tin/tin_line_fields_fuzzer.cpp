// The text readers' number fields against the C library's conversions:
// every text must read as strtoll and strtod read it (value and end), or
// the fast paths have changed what a file means.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tin/tin_line_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* at = text.c_str();
  // Fields one after another, as a line is read.
  for (int field = 0; field < 8 && *at; ++field) {
    char* end;
    long long integer = std::strtoll(at, &end, 10);
    LineFields f(at);
    int64_t got = 0;
    if (f.Integer(got) != (end != at)) std::abort();
    if (end != at && (got != integer || f.Position() != end)) std::abort();

    double real = std::strtod(at, &end);
    LineFields g(at);
    double value = 0;
    if (g.Real(value) != (end != at)) std::abort();
    if (end != at) {
      if (g.Position() != end) std::abort();
      if (std::isnan(real) ? !std::isnan(value) : std::memcmp(&real, &value, sizeof real) != 0) std::abort();
    }
    at = end != at ? end : at + 1;
  }
  return 0;
}
