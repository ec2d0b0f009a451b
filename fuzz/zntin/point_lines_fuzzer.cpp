// The point-list line parser on arbitrary bytes, fed in two pieces as the
// block reader does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zntin/point_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ZnPoint3> points;
  uint64_t line = 0;
  zntin::PointLineError error;
  std::size_t half = size / 2;
  int64_t used = zntin::ParsePointLines(text.data(), text.data() + half, false, &line, &points, &error);
  if (used >= 0) {
    std::string rest = text.substr(std::size_t(used));
    zntin::ParsePointLines(rest.data(), rest.data() + rest.size(), true, &line, &points, &error);
  }
  return 0;
}
