// What a load reports to the progress meter: a start with the title and
// range, the share of bytes read every 5000 records, one end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_test_support.h"
#include "tin/model_progress.h"
#include "tin/zn_model.h"

using namespace model_test;

namespace {

struct RecordingMeter : ZnProgressMeter {
  void Start(const char* title, int low, int high) override {
    calls.push_back(std::string("start ") + title + " " + std::to_string(low) + " " +
                    std::to_string(high));
  }
  void Update(int value) override { calls.push_back("update " + std::to_string(value)); }
  void End() override { calls.push_back("end"); }
  std::vector<std::string> calls;
};

std::vector<uint8_t> PointsFile(int points) {
  Bytes b;
  b.Header();
  for (int i = 1; i <= points; ++i) b.Point(i, i, 2.0 * i, 0);
  return b.b;
}

std::vector<uint8_t> FlatBinaryStl(int facets) {
  Bytes b;
  for (int i = 0; i < 80; ++i) b.U8('x');
  b.I32(facets);
  for (int i = 0; i < facets; ++i) {
    for (int k = 0; k < 3; ++k) b.F32(0);
    b.F32(float(i)).F32(0).F32(0).F32(float(i) + 1).F32(0).F32(0).F32(float(i)).F32(1).F32(0);
    b.U8(0).U8(0);
  }
  return b.b;
}

TEST(LoadProgress, MeterSeesStartShareOfBytesAndEnd) {
  std::vector<uint8_t> cut = PointsFile(5000);
  cut.resize(cut.size() - 10);  // the last point record cut short
  const std::string start = "start Loading Model... 0 100";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> calls;
  } cases[] = {
      // Record 5000 (the header, 4999 points) ends at 256 + 4999 x 29 counted
      // bytes, of 150257.
      {"model.mdl", PointsFile(5000), {start, "update 97", "end"}},
      {"few.mdl", PointsFile(10), {start, "end"}},
      // A cut last record ends the reading early; the meter still ends.
      {"cut.mdl", cut, {start, "update 97", "end"}},
      // Facet 5000 starts at byte 250084 of 500084.
      {"flat.stl", FlatBinaryStl(10000), {start, "update 51", "end"}},
      // ASCII STL reports no progress.
      {"ascii.stl", std::vector<uint8_t>{'s', 'o', 'l', 'i', 'd', '\n'}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(std::string("progress_") + c.name);
    WriteBytes(path, c.bytes);
    RecordingMeter meter;
    ZnModel m;
    m.SetProgressMeter(&meter);
    EXPECT_TRUE(m.LoadModel(path.c_str(), 1, 0, true, 1));
    EXPECT_EQ(meter.calls, c.calls);
  }
}

TEST(LoadProgress, MissingFileStartsNothing) {
  RecordingMeter meter;
  ZnModel m;
  m.SetProgressMeter(&meter);
  EXPECT_FALSE(m.LoadModel(TempPath("no_such_model.mdl").c_str(), 1, 0, true, 1));
  EXPECT_TRUE(meter.calls.empty());
}

}  // namespace
