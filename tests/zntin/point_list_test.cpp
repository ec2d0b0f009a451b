/*
 * Tests ParsePointLines, which reads x y z points from a byte range, and ReadPointList, which
 * reads a whole file through it in blocks. The parser returns the number of bytes it used, or a
 * negative value on error. It advances a caller-held line counter and fills a PointLineError with
 * the failing line and reason. Fields may be separated by blanks, tabs or commas, trailing fields
 * are ignored, and blank or comment lines are skipped but still counted.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "zntin/failure.h"
#include "zntin/point_list.h"

namespace {

using zntin::ParsePointLines;
using zntin::PointLineError;

// Passing true treats the text as complete, so a last line without a newline is parsed too; error
// falls back to a local when the caller does not want it, and ok reports a non-negative return.
std::vector<ZnPoint3> Parse(const std::string& text, PointLineError* error = nullptr, bool* ok = nullptr) {
  std::vector<ZnPoint3> points;
  uint64_t line = 0;
  PointLineError local;
  int64_t used = ParsePointLines(text.data(), text.data() + text.size(), true, &line, &points, error ? error : &local);
  if (ok) *ok = used >= 0;
  return points;
}

TEST(ZntinPointList, AcceptsTheUsualSpellings) {
  const std::pair<const char*, ZnPoint3> cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1\t2\t3", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {"1, 2 ,\t3", {1, 2, 3}},
      {"  1 2 3  ", {1, 2, 3}},
      {"1 2 3\r", {1, 2, 3}},
      {"1e3 -2.5E-2 +3", {1000, -0.025, 3}},
      {"1 2 3 TREE 17", {1, 2, 3}},
      {"1,2,3,code", {1, 2, 3}},
      {"-0.5 .5 5.", {-0.5, 0.5, 5}},
  };
  for (const auto& [text, expected] : cases) {
    bool ok = false;
    std::vector<ZnPoint3> points = Parse(text, nullptr, &ok);
    ASSERT_TRUE(ok) << text;
    ASSERT_EQ(points.size(), 1u) << text;
    EXPECT_EQ(points[0].x, expected.x) << text;
    EXPECT_EQ(points[0].y, expected.y) << text;
    EXPECT_EQ(points[0].z, expected.z) << text;
  }
}

TEST(ZntinPointList, SkipsBlankAndCommentLinesButCountsThem) {
  PointLineError error;
  bool ok = true;
  std::vector<ZnPoint3> points = Parse("# header\n\n   \n1 2 3\r\n# 4 5 6\n\t\n7 8 9\nbad\n", &error, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(error.line, 8u);
}

TEST(ZntinPointList, NamesWhatIsWrongWithALine) {
  // The last case is split into two literals so the question marks do not form a trigraph; the
  // reason shows unprintable bytes as question marks.
  const std::pair<const char*, const char*> cases[] = {
      {"1 2", "no z (a point is x y z)"},
      {"1", "no y (a point is x y z)"},
      {"a 2 3", "'a' is not a number (x)"},
      {"1 2 3abc", "'3abc' is not a number (z)"},
      {"1;2;3", "'1;2;3' is not a number (x)"},
      {"1 nan 3", "'nan' is not a number (y)"},
      {"1 2 inf", "'inf' is not a number (z)"},
      {"1 2 1e999", "'1e999' is not a number (z)"},
      {"x,y,z", "'x' is not a number (x)"},
      {"1 2 \x01\x02", "'?" "?' is not a number (z)"},
  };
  for (const auto& [text, reason] : cases) {
    PointLineError error;
    bool ok = true;
    Parse(std::string("0 0 0\n") + text + "\n", &error, &ok);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(error.line, 2u) << text;
    EXPECT_EQ(error.reason, reason) << text;
  }
}

TEST(ZntinPointList, LeavesAnUnfinishedLineForTheNextBlock) {
  std::string text = "1 2 3\n4 5";
  std::vector<ZnPoint3> points;
  uint64_t line = 0;
  // With false, the trailing 4 5 has no newline and may continue in the next block, so it is left
  // unread: used is 6, the bytes of "1 2 3\n", and line counts only the finished line.
  int64_t used = ParsePointLines(text.data(), text.data() + text.size(), false, &line, &points, nullptr);
  EXPECT_EQ(used, 6);
  EXPECT_EQ(points.size(), 1u);
  EXPECT_EQ(line, 1u);
}

// A file larger than the reader's block: lines cut by the block edges and
// line numbers counted across them.
TEST(ZntinPointList, ReadsFilesAcrossBlocks) {
  TempFolder folder("zntin-points");
  std::string text;
  const int count = 300000;
  // x is i + 0.25 and y is i % 977, so every value reads back exactly and shows which line it came
  // from.
  for (int i = 0; i < count; ++i) text += std::to_string(i) + ".25, " + std::to_string(i % 977) + ",\t-1.5e-3\n";
  std::string path = folder.Write("many.xyz", text + "1 2\n");
  try {
    zntin::ReadPointList(path);
    ADD_FAILURE() << "the bad last line was accepted";
  } catch (const zntin::Failure& failure) {
    // The appended 1 2 is line count + 1, so the reported number shows the counter carried
    // correctly across block edges.
    EXPECT_EQ(std::string(failure.what()), "zntin: " + path + ":" + std::to_string(count + 1) + ": no z (a point is x y z)");
  }
  path = folder.Write("many.xyz", text);
  std::vector<ZnPoint3> points = zntin::ReadPointList(path);
  ASSERT_EQ(points.size(), std::size_t(count));
  for (int i : {0, 1, 139810, count - 1}) {
    EXPECT_EQ(points[std::size_t(i)].x, i + 0.25);
    EXPECT_EQ(points[std::size_t(i)].y, i % 977);
    EXPECT_EQ(points[std::size_t(i)].z, -1.5e-3);
  }
}

TEST(ZntinPointList, ReadingFailsForMissingFiles) {
  try {
    zntin::ReadPointList("/nonexistent/zntin/points.xyz");
    ADD_FAILURE();
  } catch (const zntin::Failure& failure) {
    // A missing file is a usage error, and its message names the path.
    EXPECT_EQ(failure.status(), zntin::kUsageError);
    EXPECT_NE(std::string(failure.what()).find("/nonexistent/zntin/points.xyz"), std::string::npos);
  }
}

}  // namespace
