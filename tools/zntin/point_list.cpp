/*
 * Parses text point lists into ZnPoint3 values. ReadPointList reads the file in blocks and hands
 * each block to ParsePointLines, which cuts out the complete lines and passes them to ParseLine
 * one at a time. The unfinished tail of a block is moved to the front of the buffer, and the next
 * read completes it. A shared counter carries line numbers across blocks. The first bad line stops
 * the read with its number and reason.
 */
#include "point_list.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "failure.h"
#include "platform/file_system.h"
#include "platform/output_files.h"

namespace zntin {

namespace {

// '\r' counts as a separator, so CRLF line endings parse like LF ones.
inline bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The field that starts at `p`, shortened and with unprintable bytes masked,
// for the error text.
std::string FieldText(const char* p, const char* end) {
  std::string text;
  // At most 24 bytes are copied, and "..." marks a field that went on; a 30-byte field shows its
  // first 24 bytes and then "...".
  while (p < end && !IsSeparator(*p) && text.size() < 24) {
    unsigned char c = static_cast<unsigned char>(*p++);
    text += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
  }
  if (p < end && !IsSeparator(*p)) text += "...";
  return text;
}

const char* const kOrdinal[] = {"x", "y", "z"};

// One line without its line feed; false with the reason when it is neither
// skippable nor a point.
bool ParseLine(const char* p, const char* end, std::vector<ZnPoint3>* points, std::string* reason) {
  while (p < end && IsSeparator(*p)) ++p;
  // Separators are skipped first, so a line of only blanks or commas, or an indented '#', is
  // skipped too.
  if (p == end || *p == '#') return true;
  double value[3];
  for (int k = 0; k < 3; ++k) {
    if (p == end) {
      *reason = std::string("no ") + kOrdinal[k] + " (a point is x y z)";
      return false;
    }
    const char* field = p;
    // from_chars takes no leading '+', which files written elsewhere carry.
    if (*p == '+' && p + 1 < end && *(p + 1) != '-' && *(p + 1) != '+') ++p;
    auto [stop, problem] = std::from_chars(p, end, value[k]);
    // A number must end at a separator or at the line's end, so "1.5m" is refused; inf and nan are
    // refused even though from_chars reads them.
    if (problem != std::errc() || (stop < end && !IsSeparator(*stop)) || !std::isfinite(value[k])) {
      *reason = "'" + FieldText(field, end) + "' is not a number (" + kOrdinal[k] + ")";
      return false;
    }
    p = stop;
    while (p < end && IsSeparator(*p)) ++p;
  }
  // Anything after the third number is never examined.
  points->push_back(ZnPoint3{value[0], value[1], value[2]});
  return true;
}

}  // namespace

int64_t ParsePointLines(const char* begin, const char* end, bool final, uint64_t* line,
                        std::vector<ZnPoint3>* points, PointLineError* error) {
  const char* p = begin;
  while (p < end) {
    const char* feed = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    // Without final, a tail with no line feed is neither parsed nor counted, and it is excluded
    // from the bytes returned.
    if (!feed) {
      if (!final) break;
      feed = end;
    }
    ++*line;
    std::string reason;
    if (!ParseLine(p, feed, points, &reason)) {
      if (error) {
        error->line = *line;
        error->reason = reason;
      }
      return -1;
    }
    // The returned count runs through the last line feed handled; with final it covers the whole
    // range.
    p = feed < end ? feed + 1 : end;
  }
  return p - begin;
}

std::vector<ZnPoint3> ReadPointList(const std::string& path,
                                    const std::function<void(uint64_t, uint64_t)>& progress) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path.c_str(), "rb"), std::fclose);
  if (!file) Fail(kUsageError, "zntin: " + path + ": cannot be opened for reading");
  int64_t size = platform::FileSize(path.c_str());
  std::vector<ZnPoint3> points;
  // About 30 bytes a point: reserving avoids most regrowth of big lists.
  if (size > 0) points.reserve(std::size_t(size / 30) + 16);

  // Reads 4 MiB at a time; the buffer starts one block long.
  constexpr std::size_t kBlock = 4 << 20;
  std::vector<char> buffer(kBlock);
  std::size_t kept = 0;  // bytes of an unfinished line carried to the next block
  uint64_t line = 0, total = 0;
  bool first = true;
  for (;;) {
    // The buffer doubles when the carried line leaves less than half a block free, so a line
    // longer than a block still fits.
    if (buffer.size() - kept < kBlock / 2) buffer.resize(buffer.size() * 2);  // a very long line
    std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file.get());
    if (got == 0 && std::ferror(file.get())) Fail(kUsageError, "zntin: " + path + ": read error");
    // An empty read means end of file; that pass parses the carried text as the last line.
    bool final = got == 0;
    total += got;
    const char* begin = buffer.data();
    const char* end = begin + kept + got;
    // Only the first block can start with the UTF-8 byte order mark, and the mark is skipped
    // before parsing.
    if (first && end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;  // UTF-8 mark
    first = false;
    PointLineError error;
    int64_t used = ParsePointLines(begin, end, final, &line, &points, &error);
    if (used < 0)
      Fail(kUsageError, "zntin: " + path + ":" + std::to_string(error.line) + ": " + error.reason);
    // The unconsumed bytes move to the front, where the next read appends to them.
    kept = std::size_t(end - (begin + used));
    std::memmove(buffer.data(), begin + used, kept);
    // An unknown or empty file size is reported as a total of 0.
    if (progress) progress(total, uint64_t(size > 0 ? size : 0));
    if (final) break;
  }
  return points;
}

}  // namespace zntin
