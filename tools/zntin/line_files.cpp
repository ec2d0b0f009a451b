/*
 * Parses breakline files into 3D segments. Lines splits text so that index plus one is the line
 * number used in errors. ParseSegmentList pairs successive point lines. ParseDxfLines walks group
 * code and value pairs, collecting each entity's values and turning them into segments when the
 * next group 0 arrives. ReadBreaklines picks the parser from the detected format or a .flt
 * extension and turns a parse failure into a usage failure naming the path and line.
 */
#include "line_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "failure.h"
#include "input_format.h"
#include "output_file.h"
#include "platform/file_system.h"
#include "point_list.h"

namespace zntin {

namespace {

// Splits into lines (without their line ends), numbering from 1.
std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final line end does not add an empty line, so "a\nb\n" gives "a" and "b".
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t end = feed == std::string::npos ? text.size() : feed;
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool ParseDouble(std::string_view text, double* value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // Infinities and NaN, which std::from_chars parses, are refused, as are empty text and trailing
  // characters.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

}  // namespace

bool ParseSegmentList(const std::string& text, std::vector<Segment>* segments, std::size_t* badLine,
                      std::string* reason) {
  std::vector<std::string_view> lines = Lines(text);
  bool haveStart = false;
  ZnPoint3 start{};
  std::size_t startLine = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (i == 0 && !line.empty() && line[0] == '#') continue;  // the header
    // Blank lines are skipped and do not break the pairing of start and end lines.
    if (Trim(line).empty()) continue;
    std::vector<ZnPoint3> point;
    uint64_t number = 0;
    PointLineError error;
    // The first character is the line's marker ('S' starts a segment).
    if (ParsePointLines(line.data() + 1, line.data() + line.size(), true, &number, &point, &error) < 0 ||
        point.size() != 1) {
      *badLine = i + 1;
      *reason = point.empty() && error.reason.empty() ? "no point (a line is a marker then x y z)" : error.reason;
      return false;
    }
    // Each two point lines form one segment: "S 0 0 1" then " 10 0 2" give (0,0,1) to (10,0,2),
    // and the marker itself is never checked.
    if (!haveStart) {
      start = point[0];
      startLine = i + 1;
      haveStart = true;
    } else {
      segments->emplace_back(start, point[0]);
      haveStart = false;
    }
  }
  // An odd number of point lines is reported at the line of the unpaired start.
  if (haveStart) {
    *badLine = startLine;
    *reason = "a segment without its end line";
    return false;
  }
  return true;
}

bool ParseDxfLines(const std::string& text, std::vector<Segment>* segments, std::size_t* badLine,
                   std::string* reason) {
  std::vector<std::string_view> lines = Lines(text);
  std::string entity;
  double value[3][2] = {};  // x, y, z of the first (10/20/30) and second (11/21/31) point
  bool have[3][2] = {};
  std::vector<ZnPoint3> vertices;  // of a POLYLINE or LWPOLYLINE
  bool closed = false, inPolyline = false;
  double elevation = 0;
  ZnPoint3 pendingLw{};
  bool pendingLwX = false;

  auto finishPolyline = [&]() {
    // An open run of n vertices gives n-1 segments; a closed run adds the last-to-first segment,
    // but only with three or more vertices.
    for (std::size_t k = 1; k < vertices.size(); ++k) segments->emplace_back(vertices[k - 1], vertices[k]);
    if (closed && vertices.size() > 2) segments->emplace_back(vertices.back(), vertices.front());
    vertices.clear();
    closed = false;
  };
  auto finishEntity = [&]() {
    // A LINE needs x and y at both ends, and a missing z is taken as 0.
    if (entity == "LINE" && have[0][0] && have[1][0] && have[0][1] && have[1][1]) {
      segments->emplace_back(ZnPoint3{value[0][0], value[1][0], have[2][0] ? value[2][0] : 0},
                             ZnPoint3{value[0][1], value[1][1], have[2][1] ? value[2][1] : 0});
    } else if (entity == "VERTEX" && inPolyline && have[0][0] && have[1][0]) {
      vertices.push_back(ZnPoint3{value[0][0], value[1][0], have[2][0] ? value[2][0] : 0});
    } else if (entity == "LWPOLYLINE") {
      // The last pending LWPOLYLINE vertex is flushed here, then every vertex gets the elevation
      // from group 38.
      if (pendingLwX) vertices.push_back(pendingLw);
      for (ZnPoint3& v : vertices) v.z = elevation;
      finishPolyline();
    }
    pendingLwX = false;
    for (auto& row : have) row[0] = row[1] = false;
  };

  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string_view codeText = Trim(lines[i]);
    int code = 0;
    auto [end, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (codeText.empty() || error != std::errc() || end != codeText.data() + codeText.size()) {
      *badLine = i + 1;
      *reason = "a group code must be a whole number";
      return false;
    }
    std::string_view valueText = Trim(lines[i + 1]);
    if (code == 0) {
      // The entity being closed is finished before its name is replaced, since finishEntity reads
      // the old name.
      finishEntity();
      entity.assign(valueText);
      if (entity == "POLYLINE") {
        // A new POLYLINE that arrives without a SEQEND first ends the previous vertex run.
        if (inPolyline) finishPolyline();
        inPolyline = true;
      } else if (entity == "SEQEND" && inPolyline) {
        finishPolyline();
        inPolyline = false;
      }
      continue;
    }
    // Only groups 10, 11, 20, 21, 30, 31, 38 and 70 are parsed; the values of all other groups are
    // skipped unchecked.
    bool coordinate = (code >= 10 && code <= 11) || (code >= 20 && code <= 21) || (code >= 30 && code <= 31);
    if (coordinate || code == 38 || code == 70) {
      double number = 0;
      if (!ParseDouble(valueText, &number)) {
        *badLine = i + 2;
        *reason = "'" + std::string(valueText.substr(0, 24)) + "' is not a number (group " + std::to_string(code) + ")";
        return false;
      }
      if (code == 70) {
        // Flags are a 16-bit integer.
        if (!(std::fabs(number) < 65536) || number != std::trunc(number)) {
          *badLine = i + 2;
          *reason = "'" + std::string(valueText.substr(0, 24)) + "' is not a 16-bit flag word (group 70)";
          return false;
        }
        // Bit 1 closes the polyline, so "1" and "3" close and "2" does not; values such as "3.5"
        // or 70000 were already refused by the check above.
        if (entity == "POLYLINE" || entity == "LWPOLYLINE") closed = (long(number) & 1) != 0;
      } else if (code == 38) {
        elevation = number;
      } else if (entity == "LWPOLYLINE" && (code == 10 || code == 20)) {
        // Vertices come as repeated 10/20 pairs.
        if (code == 10) {
          // Group 10 starts a new vertex and pushes the one before it; the following group 20
          // fills in its y.
          if (pendingLwX) vertices.push_back(pendingLw);
          pendingLw = ZnPoint3{number, 0, 0};
          pendingLwX = true;
        } else {
          pendingLw.y = number;
        }
      } else {
        // Code 21, for instance, gives axis 21/10-1 = 1 (y) and which 21%10 = 1 (second point).
        int axis = code / 10 - 1, which = code % 10;
        value[axis][which] = number;
        have[axis][which] = true;
      }
    }
  }
  finishEntity();
  if (inPolyline) finishPolyline();
  return true;
}

std::string ReadFileText(const std::string& path) {
  RequireInputFile(path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path.c_str(), "rb"), std::fclose);
  if (!file) Fail(kUsageError, "zntin: " + path + ": cannot be opened for reading");
  std::string text;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  // The read loop stops at end of file or on error, and ferror tells the two apart.
  if (std::ferror(file.get())) Fail(kUsageError, "zntin: " + path + ": read error");
  return text;
}

std::vector<Segment> ReadBreaklines(const std::string& path) {
  // Detection runs first, so an unreadable or unrecognised file fails before its text is read.
  InputFormat format = DetectFileFormat(path);
  std::string text = ReadFileText(path);
  std::vector<Segment> segments;
  std::size_t line = 0;
  std::string reason;
  bool ok;
  if (format == InputFormat::kDxf) {
    ok = ParseDxfLines(text, &segments, &line, &reason);
  } else if (format == InputFormat::kSegmentList || LowerExtension(path) == "flt") {
    ok = ParseSegmentList(text, &segments, &line, &reason);
  } else {
    Fail(kUsageError, "zntin: " + path + ": breaklines must be a segment list (.flt) or DXF lines, not " +
                          FormatName(format));
  }
  if (!ok) Fail(kUsageError, "zntin: " + path + ":" + std::to_string(line) + ": " + reason);
  return segments;
}

}  // namespace zntin
