// Surfaces from the whitespace-separated triangle-mesh text format: a
// recognisable header, points, point pairs (unused) and triangles.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tin/import_line_reader.h"
#include "tin/zn_tin.h"

namespace {

// The reader cuts a longer line to this many characters, so recognition and the word scan both
// lose the rest of such a line.
constexpr std::size_t kLineLimit = 4096;
constexpr const char* kBlankMarker = "xyz&%*$xyz&%*$blank121845";

// Trailing carriage returns and newlines are dropped so CRLF and LF files compare alike.
std::string WithoutEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

bool HasBlank(const std::string& text) {
  return text.find_first_of(" \t") != std::string::npos;
}

// The whole text is one number with no blank, within [low, high].
bool WholeNumber(const std::string& text, double low, double high) {
  // Text with blanks is refused first because strtod skips leading whitespace, so " 5" would
  // otherwise pass.
  if (text.empty() || HasBlank(text)) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The end pointer must reach the text's end, so "12abc" fails; a NaN fails both range
  // comparisons.
  return end == text.c_str() + text.size() && value >= low && value <= high;
}

bool WholeInteger(const std::string& text, long low, long high) {
  if (text.empty() || HasBlank(text)) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // errno is cleared so that an out-of-range value (ERANGE from strtol) is refused rather than
  // clamped.
  return errno == 0 && end == text.c_str() + text.size() && value >= low && value <= high;
}

// Whitespace-separated words across lines.
class Words {
 public:
  explicit Words(ImportLineReader& lines) : lines_(lines) {}
  // Returns the next blank-delimited word, pulling lines from the reader whenever the current one
  // is used up; false only when the file ends.
  bool Next(std::string* word) {
    for (;;) {
      auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
      while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) {
        std::size_t start = pos_;
        while (pos_ < line_.size() && !blank(line_[pos_])) ++pos_;
        *word = line_.substr(start, pos_ - start);
        return true;
      }
      if (!lines_.Next(&line_, kLineLimit)) return false;
      pos_ = 0;
    }
  }
  bool Double(double* value) {
    std::string word;
    if (!Next(&word)) return false;
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    // Only requires that some prefix parsed, so a word such as "1.5x" still yields 1.5.
    return end != word.c_str();
  }
  bool Integer(long* value) {
    std::string word;
    if (!Next(&word)) return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtol(word.c_str(), &end, 10);
    // The value must also fit an int, although it is returned as a long.
    return end != word.c_str() && errno == 0 && *value >= INT_MIN && *value <= INT_MAX;
  }
  int64_t Line() const { return lines_.Number(); }

 private:
  ImportLineReader& lines_;
  std::string line_;
  std::size_t pos_ = 0;
};

// Checks the first seventeen lines: two numbers, three non-negative integers, nine lines of any
// text, a number, an integer and a line holding a tab. Its own reader buffers ahead, so the caller
// must rewind afterwards.
bool Recognised(std::FILE* file) {
  ImportLineReader lines(file);
  std::string line;
  auto next = [&] {
    if (!lines.Next(&line, kLineLimit)) return false;
    line = WithoutEnd(line);
    return true;
  };
  for (int k = 0; k < 2; ++k)
    if (!next() || !WholeNumber(line, 0, 98765432.1)) return false;
  for (int k = 0; k < 3; ++k)
    if (!next() || !WholeInteger(line, 0, LONG_MAX)) return false;
  for (int k = 0; k < 9; ++k)
    if (!next()) return false;
  if (!next() || !WholeNumber(line, 0, 98765432.1)) return false;
  if (!next() || !WholeInteger(line, LONG_MIN, 987654321)) return false;
  return next() && line.find('\t') != std::string::npos;
}

}  // namespace

int ZnTIN::ImportMesh(const char* path) {
  importError_.clear();
  std::FILE* file = path ? platform::OpenFile(path, "rb") : nullptr;
  if (!file) {
    importError_ = std::string(path ? path : "") + ": cannot be opened";
    return 0;
  }
  if (!Recognised(file)) {
    std::fclose(file);
    importError_ = std::string(path) + ": not a triangle mesh file";
    return 0;
  }
  // Recognised's reader consumed buffered bytes, so the file is rewound and a fresh reader starts
  // again at line one.
  std::rewind(file);
  ImportLineReader lines(file);
  // Keeps only the first message but sets loadError on every failure; reading goes on after some
  // failures.
  auto fail = [&](int64_t line, const std::string& what) {
    if (importError_.empty())
      importError_ = std::string(path) + ": line " + std::to_string(line) + ": " + what;
    loadError = 1;
  };

  // The header: its numbers one a line (as recognised), then text lines.
  std::string line;
  long header[5] = {};
  for (int k = 0; k < 5; ++k) {
    lines.Next(&line, kLineLimit);
    // Lines 3 to 5 were recognised as integers within a long.
    if (k >= 2) header[k] = std::strtol(line.c_str(), nullptr, 10);
  }
  int textLines = 5;
  long n = header[3];
  // Two extra text lines when the fifth header line is above 1, and two more when it is odd: 3
  // gives 9 lines, 2 gives 7, 1 gives 7, 0 gives 5.
  if (n > 1) {
    textLines += 2;
    n %= 2;
  }
  if (n == 1) textLines += 2;  // the last may be the blank marker: an empty title
  for (int k = 0; k < textLines; ++k) {
    if (!lines.Next(&line, kLineLimit)) break;
    if (WithoutEnd(line) == kBlankMarker) line.clear();
  }

  Words words(lines);
  double unused = 0;
  long count = 0;
  std::vector<ZnPoint3> points;
  std::vector<bool> usable;
  // The first number after the header is read and dropped; the point count follows.
  bool ok = words.Double(&unused) && words.Integer(&count);
  if (!ok || count < 0) {
    fail(words.Line(), "point count missing or negative");
  } else {
    // Grown as points arrive: the count alone reserves nothing.
    for (long k = 0; k < count; ++k) {
      ZnPoint3 p{};
      if (!words.Double(&p.x) || !words.Double(&p.y) || !words.Double(&p.z)) {
        fail(words.Line(), "point " + std::to_string(k) + " of " + std::to_string(count) +
                               " missing or not a number");
        ok = false;
        break;
      }
      // A non-finite point is still stored so later indices keep their positions, but it is marked
      // unusable and triangles naming it are skipped.
      bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
      if (!finite) fail(words.Line(), "point " + std::to_string(k) + " is not finite");
      points.push_back(p);
      usable.push_back(finite);
    }
  }
  if (ok) {
    long pairs = 0;
    ok = words.Integer(&pairs) && pairs >= 0;
    // Pairs are only checked to be integers; their values are discarded.
    for (long k = 0; ok && k < pairs; ++k) {
      long a, b;
      ok = words.Integer(&a) && words.Integer(&b);
    }
    if (!ok) fail(words.Line(), "point pairs missing or not integers");
  }
  if (ok) {
    long triangles = 0;
    ok = words.Integer(&triangles) && triangles >= 0;
    if (!ok) fail(words.Line(), "triangle count missing or negative");
    for (long k = 0; ok && k < triangles; ++k) {
      long v[3], attribute;
      ok = words.Integer(&v[0]) && words.Integer(&v[1]) && words.Integer(&v[2]) &&
           words.Integer(&attribute);
      if (!ok) {
        fail(words.Line(), "triangle " + std::to_string(k) + " missing or not integers");
        break;
      }
      int32_t ids[3];
      bool valid = true;
      for (int c = 0; c < 3 && valid; ++c) {
        // Vertex numbers are zero-based positions in the file's point list.
        if (v[c] < 0 || std::size_t(v[c]) >= points.size() || !usable[std::size_t(v[c])]) {
          valid = false;
          break;
        }
        const ZnPoint3& p = points[std::size_t(v[c])];
        // A point already in the surface at these coordinates is reused; a new one is added only
        // when FindPoint finds none.
        ids[c] = FindPoint(p.x, p.y, p.z);
        if (!ids[c]) ids[c] = AddPoint(p.x, p.y, p.z, 1.0);
        valid = ids[c] > 0;
      }
      if (!valid) {
        fail(words.Line(), "triangle " + std::to_string(k) + " uses a point that is missing");
        // A bad triangle is reported and skipped, and reading continues with the next.
        continue;
      }
      int32_t e1 = AddEdge(ids[0], ids[1]);
      int32_t e2 = AddEdge(ids[1], ids[2]);
      int32_t e3 = AddEdge(ids[2], ids[0]);
      // The triangle is added only when all three edges were created.
      if (e1 > 0 && e2 > 0 && e3 > 0) AddTriangle(e1, e2, e3, 0, 0);
    }
  }
  // Reaching here returns 1 even after failures; a caller tells them apart by loadError and
  // importError_.
  std::fclose(file);
  CreateTriangles(0);
  return 1;
}
