// Segments read from a segment list (fault file) or from the lines of a DXF
// file, for breaklines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tin/geometry_constants.h"

namespace zntin {

using Segment = std::pair<ZnPoint3, ZnPoint3>;

// Segment list: an optional header line starting with '#', then pairs of
// lines, each a marker character followed by x y z (anything after the
// three numbers is ignored). False with the line number and the reason.
bool ParseSegmentList(const std::string& text, std::vector<Segment>* segments, std::size_t* badLine,
                      std::string* reason);

// DXF: LINE entities, 3D POLYLINEs (their VERTEX runs, closed when flag 1
// is set) and LWPOLYLINEs (at their elevation). False with the line number
// and the reason when the group structure is broken.
bool ParseDxfLines(const std::string& text, std::vector<Segment>* segments, std::size_t* badLine,
                   std::string* reason);

// Reads breaklines from a file of either kind; Failure(kUsageError) naming
// the file and line on malformed input or another kind of file.
std::vector<Segment> ReadBreaklines(const std::string& path);

// The whole file as bytes; Failure(kUsageError) when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace zntin
