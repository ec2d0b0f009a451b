/*
 * Checks DetectFormat, which takes a head of bytes, its length, the whole file size and an
 * extension, and returns an InputFormat. The head's content decides first, and the extension
 * counts only when no content rule matches. Helper builders make heads for tagged binary and
 * binary STL layouts. The file also covers ParseSegmentList and ParseDxfLines, which fill Segment
 * vectors and report a one-based line number and a reason on failure, and Progress::Line, which
 * formats a bar line to fit a terminal width.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "zntin/input_format.h"
#include "zntin/line_files.h"
#include "zntin/progress.h"

namespace {

using zntin::DetectFormat;
using zntin::InputFormat;

// Lays out a zero byte, a 255 byte, then the text, padded with zeros to 255 bytes after the
// two-byte prefix; the text must be at most 255 bytes to fit.
std::string TaggedHeader(const char* text) {
  std::string bytes(2 + 255, '\0');
  bytes[1] = char(255);
  std::memcpy(&bytes[2], text, std::strlen(text));
  return bytes;
}

// An 80-byte header, a 4-byte triangle count at offset 80, then 50 zero bytes per triangle, so
// BinaryStl(2, ...) is 84 + 100 = 184 bytes; the header below starts with solid, so detection must
// not rest on the leading word alone.
std::string BinaryStl(uint32_t count, const char* header) {
  std::string bytes(84 + 50 * count, '\0');
  std::memcpy(&bytes[0], header, std::strlen(header));
  std::memcpy(&bytes[80], &count, 4);
  return bytes;
}

// Five numeric lines, nine free-text lines, then a number, a count and a tab-separated triple;
// DetectFormat must read this arrangement as kMesh.
std::string MeshText() {
  std::string text = "1.5\n2\n3\n0\n1\n";
  for (int i = 0; i < 9; ++i) text += "free line\n";
  return text + "0.5\n3\n1\t2\t3\n";
}

TEST(ZntinInputFormat, ContentDecidesBeforeTheExtension) {
  const struct {
    std::string head;
    std::string extension;
    InputFormat expected;
  } cases[] = {
      {"#Morwick DTM $Revision: 21435 $\nPNT,1,0,0,0\n", "xyz", InputFormat::kSurfaceText},
      {TaggedHeader("#Morwick DTM $Revision: 21435 $\n"), "dat", InputFormat::kSurfaceBinary},
      {TaggedHeader("#Morwick Model $Revision: 21473 $\n"), "tin", InputFormat::kModel},
      {"BMGD\x01\x02", "txt", InputFormat::kGridBinary},
      {BinaryStl(2, "solid but binary"), "stl", InputFormat::kStlBinary},
      {"solid cube\n facet normal 0 0 1\n", "txt", InputFormat::kStlAscii},
      {"  0\nSECTION\n  2\nENTITIES\n", "xyz", InputFormat::kDxf},
      {"999\ncomment\n0\nSECTION\n", "", InputFormat::kDxf},
      {MeshText(), "", InputFormat::kMesh},
      {"0\n0\n10\n20\n2\n1\n5\nN\n7\n", "", InputFormat::kGridText},
      {"#Tervox DTM 12.00 User defined fault file.\nS0 0 0 tin\n 1 1 1\n", "xyz", InputFormat::kSegmentList},
      {"S0 0 0 tin\n 1 1 1\n", "", InputFormat::kSegmentList},
      // OBJ lines look like segment lines but come in no pairs.
      {"v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n", "obj", InputFormat::kUnknown},
      {"1 2 3\n4,5,6\n", "flt", InputFormat::kPointList},
      {"# survey\n1 2 3 A\n", "", InputFormat::kPointList},
  };
  // The whole-file size passed equals the head length here, so any size check sees the full
  // buffer, for example 184 bytes for the two-triangle STL.
  for (const auto& c : cases) {
    EXPECT_EQ(DetectFormat(c.head.data(), c.head.size(), (long long)c.head.size(), c.extension), c.expected)
        << zntin::FormatName(c.expected) << " <- " << c.head.substr(0, 20);
  }
}

TEST(ZntinInputFormat, TheExtensionDecidesWhenTheContentSaysNothing) {
  // A header-like first line and a two-column line: no content rule matches, so the extension
  // alone decides.
  const std::string nothing = "x,y,z\n1 2\n";
  const std::pair<const char*, InputFormat> cases[] = {
      {"xyz", InputFormat::kPointList}, {"csv", InputFormat::kPointList}, {"txt", InputFormat::kPointList},
      {"tin", InputFormat::kSurfaceBinary}, {"flt", InputFormat::kSegmentList}, {"dxf", InputFormat::kDxf},
      {"grd", InputFormat::kGridText}, {"stl", InputFormat::kStlAscii}, {"mdl", InputFormat::kModel},
      {"doc", InputFormat::kUnknown}, {"", InputFormat::kUnknown},
  };
  // When the content is silent, tin falls to the binary surface format and stl to ASCII, and an
  // unknown or empty extension gives kUnknown.
  for (const auto& [extension, expected] : cases)
    EXPECT_EQ(DetectFormat(nothing.data(), nothing.size(), (long long)nothing.size(), extension), expected) << extension;
  // An empty point file is still a point file by its name.
  EXPECT_EQ(DetectFormat("", 0, 0, "xyz"), InputFormat::kPointList);
}

// The second text uses CRLF endings, has a blank line and a start line without the trailing word,
// and lacks a final newline, yet it must give the same two segments.
TEST(ZntinLineFiles, SegmentListsWithAndWithoutHeader) {
  for (const char* text : {"#Tervox DTM 12.00 User defined fault file.\nS0 0 0 tin\n 1 2 3\nS4 5 6 tin\n 7 8 9\n",
                           "S0 0 0 tin\r\n 1 2 3\r\n\r\nS4 5 6\n 7 8 9"}) {
    std::vector<zntin::Segment> segments;
    std::size_t line = 0;
    std::string reason;
    ASSERT_TRUE(zntin::ParseSegmentList(text, &segments, &line, &reason)) << reason;
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].first.x, 4);
    EXPECT_EQ(segments[1].second.z, 9);
  }
  const std::pair<const char*, std::pair<std::size_t, const char*>> bad[] = {
      {"S0 0 0\n 1 1 1\nS2 2 2\n", {3, "a segment without its end line"}},
      {"S0 0 0\n 1 x 1\n", {2, "'x' is not a number (y)"}},
  };
  for (const auto& [text, expected] : bad) {
    std::vector<zntin::Segment> segments;
    std::size_t line = 0;
    std::string reason;
    EXPECT_FALSE(zntin::ParseSegmentList(text, &segments, &line, &reason)) << text;
    EXPECT_EQ(line, expected.first) << text;
    EXPECT_EQ(reason, expected.second) << text;
  }
}

TEST(ZntinLineFiles, DxfLinesAndPolylines) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\nbreaks\n10\n0\n20\n0\n30\n1\n11\n5\n21\n0\n31\n2\n"
      "0\nPOLYLINE\n66\n1\n70\n9\n"
      "0\nVERTEX\n10\n0\n20\n1\n30\n3\n0\nVERTEX\n10\n1\n20\n1\n30\n4\n0\nVERTEX\n10\n1\n20\n2\n30\n5\n"
      "0\nSEQEND\n"
      "0\nLWPOLYLINE\n90\n2\n38\n7.5\n10\n0\n20\n9\n10\n3\n20\n9\n"
      "0\nENDSEC\n0\nEOF\n";
  std::vector<zntin::Segment> segments;
  std::size_t line = 0;
  std::string reason;
  ASSERT_TRUE(zntin::ParseDxfLines(dxf, &segments, &line, &reason)) << reason;
  // The line, three sides of the closed 3D polyline, one of the LWPOLYLINE.
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments[0].second.x, 5);
  EXPECT_EQ(segments[0].second.z, 2);
  EXPECT_EQ(segments[3].first.z, 5);  // the closing side
  EXPECT_EQ(segments[3].second.z, 3);
  // The LWPOLYLINE's elevation comes from its group 38 value, so both of its ends carry z 7.5.
  EXPECT_EQ(segments[4].first.z, 7.5);
  EXPECT_EQ(segments[4].second.x, 3);

  segments.clear();
  EXPECT_FALSE(zntin::ParseDxfLines("0\nLINE\nten\n0\n", &segments, &line, &reason));
  EXPECT_EQ(line, 3u);
  EXPECT_FALSE(zntin::ParseDxfLines("0\nLINE\n10\nzero\n", &segments, &line, &reason));
  EXPECT_EQ(line, 4u);
}

TEST(ZntinProgress, BarLineFitsTheTerminal) {
  // At every width the line must fit in columns - 1 characters and still show the percentage, even
  // at 20 columns, where the long title crowds the bar.
  for (int columns : {20, 40, 80, 200}) {
    std::string line = zntin::Progress::Line("Triangulating a very long title", 50, 100, columns);
    EXPECT_LE(int(line.size()), columns - 1) << line;
    EXPECT_NE(line.find("50%"), std::string::npos) << line;
  }
  std::string done = zntin::Progress::Line("Reading", 7, 7, 40);
  EXPECT_NE(done.find("100%"), std::string::npos);
  EXPECT_EQ(done.find('.'), std::string::npos) << done;  // no empty cells left
  // A total of zero gives no bar or percentage, just the title and three dots.
  EXPECT_EQ(zntin::Progress::Line("Reading", 0, 0, 80), "Reading ...");
}

}  // namespace
