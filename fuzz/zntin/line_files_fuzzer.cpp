// Breakline files: segment lists and DXF lines on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zntin/line_files.h"
#include "zntin/surface_input.h"

// Feeds one text to the segment-list parser, then to the DXF line parser with the segments emptied
// but the same line and reason variables, then to FirstCutRecord. All results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<zntin::Segment> segments;
  std::size_t line = 0;
  std::string reason;
  zntin::ParseSegmentList(text, &segments, &line, &reason);
  segments.clear();
  zntin::ParseDxfLines(text, &segments, &line, &reason);
  zntin::FirstCutRecord(text);
  return 0;
}
