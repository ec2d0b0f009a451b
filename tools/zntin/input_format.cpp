/*
 * Tells an input's kind from its first bytes, its size and its extension. DetectFormat tries fixed
 * signatures first: the text surface header, the tagged-record header, the grid magic and the
 * binary STL size rule. It then runs line tests in a set order (ASCII STL, DXF, mesh, text grid,
 * segment list, point list) and uses the extension only when none matches. The line tests work on
 * SplitLines output, which drops line ends and any cut-off last line. DetectFileFormat reads up to
 * 8192 bytes and turns an unknown result into a usage failure.
 */
#include "input_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "failure.h"
#include "output_file.h"
#include "platform/file_system.h"
#include "platform/output_files.h"
#include "point_list.h"

namespace zntin {

namespace {

using Lines = std::vector<std::string_view>;

// The complete lines of the head (the last, cut one is left out unless the
// head is the whole file), without their line ends.
Lines SplitLines(std::string_view text, bool whole) {
  // Example: "1\n2" gives just "1" when whole is false, since "2" may be a cut number, and gives
  // "1" and "2" when whole is true; a '\r' before each '\n' is dropped.
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      if (whole) lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = feed + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool IsNumber(std::string_view text, double* value = nullptr) {
  text = Trim(text);
  if (text.empty()) return false;
  // std::from_chars does not take a leading '+', so it is removed first; " +2.5 " gives 2.5, while
  // "2.5x" fails because the parse must reach the end.
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value) *value = v;
  return true;
}

bool IsCount(std::string_view text, long long* value = nullptr) {
  text = Trim(text);
  long long v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Negative values are refused, so "-3" is not a count while "0" is.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || v < 0) return false;
  if (value) *value = v;
  return true;
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool ContainsText(const char* bytes, std::size_t length, const char* text) {
  return std::string_view(bytes, length).find(text) != std::string_view::npos;
}

bool LooksLikeDxf(const Lines& lines) {
  // Only the first eight trimmed lines are examined, which is four code and value pairs.
  std::vector<std::string_view> trimmed;
  for (std::string_view line : lines) {
    trimmed.push_back(Trim(line));
    if (trimmed.size() == 8) break;
  }
  // Group code, value pairs; leading comments (999) allowed.
  for (std::size_t i = 0; i + 1 < trimmed.size(); i += 2) {
    if (trimmed[i] == "999") continue;
    // The first pair that is not a 999 comment decides: it must be group 0 with the value SECTION,
    // and if all eight lines are comments the answer is false.
    return trimmed[i] == "0" && trimmed[i + 1] == "SECTION";
  }
  return false;
}

// The triangle-mesh text format's own signature: two numbers, three counts,
// nine free lines, a number, a count, then a line with a tab.
bool LooksLikeMesh(const Lines& lines) {
  if (lines.size() < 17) return false;
  double a = 0, b = 0, c = 0;
  long long n = 0;
  if (!IsNumber(lines[0], &a) || !IsNumber(lines[1], &b) || a < 0 || b < 0) return false;
  for (int i = 2; i < 5; ++i)
    if (!IsCount(lines[std::size_t(i)])) return false;
  if (!IsNumber(lines[14], &c) || c < 0 || !IsCount(lines[15], &n) || n > 987654321) return false;
  return lines[16].find('\t') != std::string_view::npos;
}

bool LooksLikeTextGrid(const Lines& lines) {
  if (lines.size() < 7) return false;
  double value[6];
  for (int i = 0; i < 6; ++i)
    if (!IsNumber(lines[std::size_t(i)], &value[i])) return false;
  // Counts are truncated: zero unless at least 1 in size.
  if (!(std::fabs(value[4]) >= 1) || !(std::fabs(value[5]) >= 1)) return false;
  // Node lines: one number each, or 'N' for a node without data.
  for (std::size_t i = 6; i < lines.size() && i < 12; ++i)
    if (!IsNumber(lines[i]) && !StartsWith(Trim(lines[i]), "N")) return false;
  return true;
}

// A marker character, then x y z and maybe a word.
bool IsSegmentLine(std::string_view line) {
  // A line starting with a digit, sign or dot is refused, so plain x y z lines never count as
  // segment lines.
  if (line.empty() || (line[0] >= '0' && line[0] <= '9') || line[0] == '-' || line[0] == '+' ||
      line[0] == '.')
    return false;
  // Everything after the one marker character must parse as exactly one point.
  std::string text(line.substr(1));
  std::vector<ZnPoint3> points;
  uint64_t number = 0;
  return ParsePointLines(text.data(), text.data() + text.size(), true, &number, &points, nullptr) >= 0 &&
         points.size() == 1;
}

// Pairs of lines as fault files have them: a start line whose marker is a
// letter ('S'), an end line whose marker is a blank. (An OBJ file's "v"
// lines have the shape of segment lines but not this rhythm.)
bool LooksLikeSegmentList(const Lines& lines) {
  std::size_t i = 0;
  if (!lines.empty() && StartsWith(lines[0], "#")) i = 1;  // the header line
  int seen = 0;
  // Up to four lines are checked: positions 0 and 2 are start lines and 1 and 3 are end lines, and
  // a blank line fails the test.
  for (; i < lines.size() && seen < 4; ++i, ++seen) {
    std::string_view line = lines[i];
    bool start = seen % 2 == 0;
    if (!IsSegmentLine(line)) return false;
    if (start ? !std::isalpha(static_cast<unsigned char>(line[0])) : (line[0] != ' ' && line[0] != '\t'))
      return false;
  }
  // At least one start and end pair is needed, so a file with a single data line is not a segment
  // list.
  return seen >= 2;
}

bool LooksLikePointList(const Lines& lines) {
  int points = 0;
  for (std::string_view line : lines) {
    std::string text(line);
    std::vector<ZnPoint3> found;
    uint64_t number = 0;
    // Every line up to the cut-off must parse, and one line that fails rejects the whole head.
    if (ParsePointLines(text.data(), text.data() + text.size(), true, &number, &found, nullptr) < 0) return false;
    points += int(found.size());
    // Checking stops when the running count is exactly eight points.
    if (points == 8) break;
  }
  return points > 0;
}

InputFormat ByExtension(const std::string& extension) {
  // Used only as a fallback: content-only kinds (text surface, mesh, binary grid, binary STL) have
  // no extension here, and .stl maps to ASCII STL.
  if (extension == "tin") return InputFormat::kSurfaceBinary;
  if (extension == "flt") return InputFormat::kSegmentList;
  if (extension == "dxf") return InputFormat::kDxf;
  if (extension == "grd") return InputFormat::kGridText;
  if (extension == "xyz" || extension == "txt" || extension == "csv") return InputFormat::kPointList;
  if (extension == "stl") return InputFormat::kStlAscii;
  if (extension == "mdl") return InputFormat::kModel;
  return InputFormat::kUnknown;
}

}  // namespace

const char* FormatName(InputFormat format) {
  switch (format) {
    case InputFormat::kSurfaceText: return "surface (text)";
    case InputFormat::kSurfaceBinary: return "surface (binary)";
    case InputFormat::kSegmentList: return "segment list";
    case InputFormat::kDxf: return "DXF";
    case InputFormat::kMesh: return "triangle mesh";
    case InputFormat::kGridBinary: return "grid (binary)";
    case InputFormat::kGridText: return "grid (text)";
    case InputFormat::kPointList: return "point list";
    case InputFormat::kModel: return "solid model";
    case InputFormat::kStlAscii: return "STL (ASCII)";
    case InputFormat::kStlBinary: return "STL (binary)";
    case InputFormat::kUnknown: break;
  }
  return "unknown";
}

bool IsSolidFormat(InputFormat format) {
  return format == InputFormat::kModel || format == InputFormat::kStlAscii || format == InputFormat::kStlBinary;
}

InputFormat DetectFormat(const char* head, std::size_t length, long long fileSize,
                         const std::string& extension) {
  std::string_view text(head, length);
  if (StartsWith(text, "#Morwick DTM")) return InputFormat::kSurfaceText;
  // Tagged records: a header record (tag 0, 255 bytes) naming the kind.
  if (length >= 2 && head[0] == 0 && static_cast<unsigned char>(head[1]) == 255) {
    // The search covers at most the 255 bytes after the two-byte tag; with a 100-byte head it
    // covers 98.
    std::size_t payload = length - 2 < 255 ? length - 2 : 255;
    if (ContainsText(head + 2, payload, "#Morwick DTM")) return InputFormat::kSurfaceBinary;
    if (ContainsText(head + 2, payload, "#Morwick Model")) return InputFormat::kModel;
  }
  if (StartsWith(text, "BMGD")) return InputFormat::kGridBinary;
  // Binary STL first: its free 80-byte header may well start with "solid".
  if (fileSize >= 84 && length >= 84) {
    uint32_t count = 0;
    std::memcpy(&count, head + 80, 4);  // little-endian, as this machine
    // The file size must equal the 84-byte header plus exactly 50 bytes per triangle, so 2
    // triangles means 184 bytes; 50ull keeps the product from wrapping in 32 bits.
    if (84 + 50ull * count == static_cast<unsigned long long>(fileSize)) return InputFormat::kStlBinary;
  }
  // True when the head holds the whole file, so SplitLines keeps the last line even without a line
  // end.
  bool whole = static_cast<long long>(length) >= fileSize;
  Lines lines = SplitLines(text, whole);
  if (!lines.empty() && StartsWith(Trim(lines[0]), "solid") && ContainsText(head, length, "facet"))
    return InputFormat::kStlAscii;
  if (LooksLikeDxf(lines)) return InputFormat::kDxf;
  if (LooksLikeMesh(lines)) return InputFormat::kMesh;
  if (LooksLikeTextGrid(lines)) return InputFormat::kGridText;
  if (LooksLikeSegmentList(lines)) return InputFormat::kSegmentList;
  if (LooksLikePointList(lines)) return InputFormat::kPointList;
  return ByExtension(extension);
}

InputFormat DetectFileFormat(const std::string& path) {
  RequireInputFile(path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path.c_str(), "rb"), std::fclose);
  if (!file) Fail(kUsageError, "zntin: " + path + ": cannot be opened for reading");
  // A short file just gives a smaller length; an empty file yields no lines and falls through to
  // the extension.
  std::vector<char> head(8192);
  std::size_t length = std::fread(head.data(), 1, head.size(), file.get());
  long long size = platform::FileSize(path.c_str());
  InputFormat format = DetectFormat(head.data(), length, size, LowerExtension(path));
  if (format == InputFormat::kUnknown)
    Fail(kUsageError, "zntin: " + path + ": not a file zntin reads (unknown content and extension)");
  return format;
}

}  // namespace zntin
