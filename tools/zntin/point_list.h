// Point lists: one point a line, x y z separated by blanks, tabs, commas or a
// mix; blank lines and lines starting with '#' are skipped; further fields
// (a point code) are ignored. Any other line is an error naming the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tin/geometry_constants.h"

namespace zntin {

struct PointLineError {
  uint64_t line = 0;    // 1-based
  std::string reason;   // e.g. "'abc' is not a number"
};

// Parses the complete lines of [begin, end): with `final` the text after
// the last line feed is a line too, else it is left for the next call.
// Line numbers continue from *line (the number of lines already passed).
// Returns how many bytes were consumed, or -1 with *error filled.
int64_t ParsePointLines(const char* begin, const char* end, bool final, uint64_t* line,
                        std::vector<ZnPoint3>* points, PointLineError* error);

// Reads a whole point file in large blocks. Throws Failure(kUsageError)
// "zntin: PATH:LINE: REASON" for a malformed line and for an unreadable file.
// `progress` gets the bytes read so far and the file size.
std::vector<ZnPoint3> ReadPointList(const std::string& path,
                                    const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace zntin
