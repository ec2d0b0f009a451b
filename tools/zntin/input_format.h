// What an input file holds, told from its first bytes and, when those say
// nothing certain, from its extension.
#pragma once

#include <cstddef>
#include <string>

namespace zntin {

enum class InputFormat {
  kUnknown,
  kSurfaceText,     // "#Morwick DTM" lines
  kSurfaceBinary,   // tagged records headed "#Morwick DTM"
  kSegmentList,     // fault file: pairs of lines, a marker character then x y z
  kDxf,
  kMesh,            // the triangle-mesh text format
  kGridBinary,      // "BMGD"
  kGridText,        // six header numbers, then one node a line
  kPointList,
  kModel,           // tagged records headed "#Morwick Model"
  kStlAscii,
  kStlBinary,
};

const char* FormatName(InputFormat format);
bool IsSolidFormat(InputFormat format);

// From the first bytes of a file (`head`, as many as the file has up to a
// few kilobytes), its total size and its path's extension.
InputFormat DetectFormat(const char* head, std::size_t length, long long fileSize,
                         const std::string& extension);

// Reads the head of the file; Failure(kUsageError) when it cannot be read.
InputFormat DetectFileFormat(const std::string& path);

}  // namespace zntin
