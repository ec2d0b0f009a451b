/*
 * Exercises ElevationGrid from opening files to interpolation. Text and binary files are parsed,
 * or refused with a reason that names where reading stopped. Nodes are then served from memory, in
 * place from the source file, or from a temporary store file behind a read block and a write
 * window. The tests shrink these sizes through the process-wide GridPolicy to force each path.
 * GridTest points ZN_TEMP_DIR at a private folder and resets the policy and the per-folder disk
 * speed cache before and after each test, since both outlive any grid.
 */
#include "tin/elevation_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "grid_files.h"
#include "tests/support/temp_folder.h"
#include "tin_fixture.h"

namespace {

using namespace gridfiles;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A private temporary folder (the store files go there), the default store
// sizes and a short disk speed test.
class GridTest : public ::testing::Test {
 protected:
  // Store files are made under ZN_TEMP_DIR, which is why CountFiles can see them; the short speed
  // test keeps each opening quick.
  void SetUp() override {
    env.Set("ZN_TEMP_DIR", temp.path());
    GridPolicy() = ElevationGridPolicy{};
    GridPolicy().speedTestMillis = 20;
    // Speeds are cached per folder, so a value left by an earlier test would skip this test's
    // measurement.
    ClearDiskSpeedCache();
  }
  void TearDown() override {
    // Reset again so that tests without the fixture see the defaults.
    GridPolicy() = ElevationGridPolicy{};
    ClearDiskSpeedCache();
  }
  // Files of the temporary folder whose names start with `prefix`.
  int CountFiles(const std::string& prefix) const {
    int n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test.
    for (auto& entry : std::filesystem::directory_iterator(temp.path()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
  }
  TempFolder temp{"zn-grid"};
  EnvironmentOverride env;
  // Captures console output for the whole test; ConsoleCapture::Text() returns it.
  ConsoleCapture console;
};

TEST_F(GridTest, TextGridGeometryNodesAndNotes) {
  std::string path = temp.Write("a.grd",
                                "0\n0\n10\n20\n2\n1\n"
                                "1.5\nN\n-98765432.1\n4\n  5 \n6\n"
                                "  first note \n\nsecond\nsecond\nthird\n");
  long missing = -1;
  // The fourth argument receives the number of nodes without data; a third argument of 1 keeps the
  // nodes in memory, as the in-place test shows.
  ElevationGrid* grid = OpenGrid(path.c_str(), nullptr, 1, &missing, true);
  ASSERT_NE(grid, nullptr) << LastGridError();
  EXPECT_EQ(grid->originX, 0);
  EXPECT_EQ(grid->originY, 0);
  EXPECT_EQ(grid->stepX, 10);
  EXPECT_EQ(grid->stepY, 10);
  // Sizes 2 and 1 give 3 x 2 nodes; node 4 is column 1, row 1, hence x 10 and y 10.
  EXPECT_EQ(GridNodeCount(grid), 6);
  EXPECT_EQ(GridNodeX(grid, 4), 10);
  EXPECT_EQ(GridNodeY(grid, 4), 10);
  EXPECT_EQ(missing, 2);
  // "N" reads as 0 without data, the third node reads as kGridNoData without data, and the padded
  // " 5 " is accepted; the second flag stays '0' on every node.
  const struct {
    int index;
    double value;
    char data;
  } nodes[] = {{0, 1.5, '1'}, {1, 0, '0'}, {2, kGridNoData, '0'}, {3, 4, '1'}, {4, 5, '1'}, {5, 6, '1'}};
  for (const auto& n : nodes) {
    GridNode node = GetGridNode(grid, n.index);
    EXPECT_EQ(node.value, n.value) << n.index;
    EXPECT_EQ(node.data, n.data) << n.index;
    EXPECT_EQ(node.second, '0');
  }
  // Trimmed, empty lines dropped, a repeated line kept once.
  EXPECT_EQ(grid->notes, (std::vector<std::string>{"first note", "second", "third"}));
  EXPECT_EQ(grid->path, path);
  ReleaseGrid(grid);
}

TEST_F(GridTest, MalformedTextGridsAreRefusedWithTheLine) {
  // In the last case the two sizes of 40000 give 40001 x 40001 = 1600080001 nodes.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"Nx is 0", "0\n0\n10\n10\n0\n1\n1\n2\n", "line 6: grid size is 0"},
      {"nodes cut short", "0\n0\n10\n10\n1\n1\n1\n2\n3\n", "line 9: file ends before node 3 of 4"},
      {"header cut short", "0\n0\n10\n", "line 3: file ends inside"},
      {"size beyond 32 bits", "0\n0\n10\n10\n1e12\n1\n", "grid size out of range"},
      {"not a number", "0\n0\nnan\n10\n1\n1\n1\n2\n3\n4\n", "not a finite number"},
      {"infinite", "0\n0\n1e400\n10\n1\n1\n1\n2\n3\n4\n", "not a finite number"},
      // Far more nodes than the file has bytes: refused before any store.
      {"huge declared size", "0\n0\n10\n10\n40000\n40000\n1\n", "too short for 1600080001 nodes"},
  };
  for (const auto& c : cases) {
    std::string path = temp.Write("bad.grd", c.text);
    // Cleared for each case, so the console check finds this case's message and not an earlier
    // one.
    ConsoleCapture::Text().clear();
    EXPECT_EQ(OpenGrid(path.c_str(), nullptr, 0, nullptr, true), nullptr) << c.what;
    // The reason is found inside the message, and the message as a whole starts with the file's
    // path.
    EXPECT_NE(LastGridError().find(c.reason), std::string::npos) << c.what << ": " << LastGridError();
    EXPECT_EQ(LastGridError().rfind(path, 0), 0u) << c.what;
    EXPECT_NE(ConsoleCapture::Text().find("Error: unable to open file '" + path + "'."),
              std::string::npos)
        << c.what;
  }
  // An empty path and a missing file are refused as well.
  EXPECT_EQ(OpenGrid("", nullptr, 0, nullptr, true), nullptr);
  EXPECT_EQ(OpenGrid((temp / "missing.grd").c_str(), nullptr, 0, nullptr, true), nullptr);
}

TEST_F(GridTest, TextNodesThatAreNotNumbersHaveNoData) {
  std::string path = temp.Write("nan.grd", "0\n0\n1\n1\n1\n1\nnan\ninf\n-inf\n7\n");
  ElevationGrid* grid = OpenGrid(path.c_str(), nullptr, 1, nullptr, false);
  ASSERT_NE(grid, nullptr) << LastGridError();
  // Unlike non-finite header values, non-finite node tokens are no error: each reads as 0 without
  // data.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(GetGridNode(grid, i).HasData()) << i;
    EXPECT_EQ(GetGridNode(grid, i).value, 0) << i;
  }
  EXPECT_EQ(GetGridNode(grid, 3).value, 7);
  ReleaseGrid(grid);
}

TEST_F(GridTest, BinaryGridBothNodeFormsAndNotes) {
  BinaryHeader h;
  h.originX = 100;
  h.originY = 200;
  h.stepX = 2;
  h.stepY = 3;
  // Both the kGridNoData node and the NaN node lack data, hence the count of 2.
  std::string twelve = BinaryGridHeader(h) + Nodes12({1.25, kGridNoData, kNaN, -7}) +
                       NoteRecord("alpha") + NoteRecord("beta") + NoteRecord("BETA") +
                       NoteRecord("gamma");
  // The 16-bit form is paired with offset 184. The header test's messages show the defaults:
  // 12-byte nodes at offset 168.
  h.dataOffset = 184;
  h.nodeSize = 2;
  h.base = 100;
  h.valueStep = 0.5;
  // Raw values read as base + (raw - 1) * valueStep, and raw 0 means no data: 3 gives 100 + 2 *
  // 0.5 = 101, and 1 gives 100.
  std::string sixteen = BinaryGridHeader(h) + Nodes16({3, 0, 1, 65535});
  {
    long missing = 0;
    ElevationGrid* grid = OpenGrid(temp.Write("a.bin", twelve).c_str(), nullptr, 1, &missing, true);
    ASSERT_NE(grid, nullptr) << LastGridError();
    EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
    // With the header's default sizes the grid has 2 x 2 nodes, so node 3 is column 1, row 1: x =
    // 100 + 2 and y = 200 + 3.
    EXPECT_EQ(GridNodeX(grid, 3), 102);
    EXPECT_EQ(GridNodeY(grid, 3), 203);
    EXPECT_EQ(GetGridNode(grid, 0).value, 1.25);
    EXPECT_TRUE(GetGridNode(grid, 0).HasData());
    EXPECT_FALSE(GetGridNode(grid, 1).HasData());
    EXPECT_FALSE(GetGridNode(grid, 2).HasData());  // NaN
    EXPECT_EQ(GetGridNode(grid, 3).value, -7);
    EXPECT_EQ(missing, 2);
    // Repeated note lines (compared without regard to case) are kept once.
    EXPECT_EQ(grid->notes, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    ReleaseGrid(grid);
  }
  {
    ElevationGrid* grid = OpenGrid(temp.Write("b.bin", sixteen).c_str(), nullptr, 1, nullptr, true);
    ASSERT_NE(grid, nullptr) << LastGridError();
    EXPECT_EQ(GetGridNode(grid, 0).value, 101);
    EXPECT_FALSE(GetGridNode(grid, 1).HasData());
    EXPECT_EQ(GetGridNode(grid, 2).value, 100);
    EXPECT_EQ(GetGridNode(grid, 3).value, 100 + 65534 * 0.5);
    EXPECT_TRUE(grid->notes.empty());
    ReleaseGrid(grid);
  }
}

TEST_F(GridTest, MalformedBinaryHeadersAreRefusedWithTheOffset) {
  // Starts from the default header, applies one change and pads with `nodes` zeroed nodes of the
  // header's node size; the default of 4 suits the default 2 x 2 grid.
  auto with = [](std::function<void(BinaryHeader&)> change, int nodes = 4) {
    BinaryHeader h;
    change(h);
    std::string bytes = BinaryGridHeader(h);
    return bytes + std::string(std::size_t(nodes) * h.nodeSize, '\0');
  };
  // Each reason names the byte offset where the header was rejected. A size of 0 against
  // 2147483647 still gives 1 x 2147483648 nodes, too many to hold.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"node size 12 with offset 184", with([](BinaryHeader& h) { h.dataOffset = 184; }),
       "byte 124: data offset 184 does not suit node size 12"},
      {"node size 2 with offset 168", with([](BinaryHeader& h) { h.nodeSize = 2; }),
       "byte 124: data offset 168 does not suit node size 2"},
      {"word at 128", with([](BinaryHeader& h) { h.word128 = 1; }), "byte 128:"},
      {"note size", with([](BinaryHeader& h) { h.noteSize = 512; }), "byte 142:"},
      {"header cut short", std::string("BMGD") + std::string(100, '\0'), "byte 104: header cut short"},
      {"nodes cut short", with([](BinaryHeader&) {}, 3), "file ends before its 4 nodes"},
      {"negative size", with([](BinaryHeader& h) { h.nx = -5; }), "byte 116: negative grid size"},
      {"huge size", with([](BinaryHeader& h) { h.nx = h.ny = 2000000000; }), "byte 116: grid of"},
      {"one size 0, the other huge", with([](BinaryHeader& h) { h.nx = 0; h.ny = 2147483647; }),
       "cannot be held"},
      {"step not finite", with([](BinaryHeader& h) { h.stepX = kInf; }), "byte 84:"},
      {"origin not a number", with([](BinaryHeader& h) { h.originY = kNaN; }), "byte 84:"},
  };
  for (const auto& c : cases) {
    std::string path = temp.Write("bad.bin", c.bytes);
    EXPECT_EQ(OpenGrid(path.c_str(), nullptr, 1, nullptr, true), nullptr) << c.what;
    EXPECT_NE(LastGridError().find(c.reason), std::string::npos) << c.what << ": " << LastGridError();
  }
}

TEST_F(GridTest, BinaryGridReadInPlaceThenMovedToAStoreOnWrite) {
  // A window of 8 nodes out of 50 makes the reads below cross window borders in both directions.
  GridPolicy().inPlaceWindow = 8;
  BinaryHeader h;
  h.nx = 9;
  h.ny = 4;  // 50 nodes
  std::vector<double> values;
  // i % 7 == 3 marks nodes 3, 10, ... 45: seven nodes without data, the count expected further
  // down.
  for (int i = 0; i < 50; ++i) values.push_back(i % 7 == 3 ? kGridNoData : i * 1.5);
  // The grid sits in the temporary folder: both speed tests measure the same
  // folder, so the grid stays in place.
  std::string path = temp.Write("place.bin", BinaryGridHeader(h) + Nodes12(values) + NoteRecord("n"));
  // A third argument of 0 and no counter allow the nodes to be read in place.
  ElevationGrid* grid = OpenGrid(path.c_str(), nullptr, 0, nullptr, true);
  ASSERT_NE(grid, nullptr) << LastGridError();
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::InPlace);
  EXPECT_EQ(grid->notes, std::vector<std::string>{"n"});
  // Backwards and forwards across the window's edges.
  for (int i : {49, 0, 7, 8, 9, 30, 2, 41, 48}) {
    GridNode node = GetGridNode(grid, i);
    EXPECT_EQ(node.HasData(), values[std::size_t(i)] != kGridNoData) << i;
    if (node.HasData()) EXPECT_EQ(node.value, values[std::size_t(i)]) << i;
  }
  // Index 50 is past the last node and reads as no data.
  EXPECT_FALSE(GetGridNode(grid, 50).HasData());
  GridNode changed;
  changed.value = -1;
  changed.data = '1';
  // The first write copies every node into memory, so untouched neighbours still read their file
  // values.
  SetGridNode(grid, 20, changed);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
  EXPECT_EQ(GetGridNode(grid, 20).value, -1);
  EXPECT_EQ(GetGridNode(grid, 19).value, 19 * 1.5);
  EXPECT_EQ(GetGridNode(grid, 49).value, 49 * 1.5);
  ReleaseGrid(grid);

  // With a no-data counter, or memory forced, the nodes are copied.
  long missing = 0;
  grid = OpenGrid(path.c_str(), nullptr, 0, &missing, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
  EXPECT_EQ(missing, 7);
  ReleaseGrid(grid);
  grid = OpenGrid(path.c_str(), nullptr, 1, nullptr, false);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
  ReleaseGrid(grid);
}

TEST_F(GridTest, GridLargerThanTheBudgetIsServedFromTheTemporaryFile) {
  // A budget of 100 nodes against 31 x 21 = 651 forces the temporary file; the small block and
  // window send most scattered lookups to the file.
  GridPolicy().memoryBudget = 100;
  GridPolicy().readBlock = 40;
  GridPolicy().writeWindow = 16;
  ElevationGrid* grid = CreateGrid(0, 0, 1, 1, 30, 20, 0, false);  // 651 nodes
  ASSERT_NE(grid, nullptr);
  std::map<int64_t, GridNode> model;
  std::mt19937 random(7);
  // The model mirrors every write so each read can be compared; extra holds the index, so a node
  // read from the wrong slot shows up.
  auto write = [&](int64_t i) {
    GridNode node;
    node.value = double(random() % 10000) / 8;
    node.data = random() % 5 ? '1' : '0';
    node.extra = int32_t(i);
    SetGridNode(grid, i, node);
    model[i] = node;
  };
  auto check = [&](int64_t i) {
    // A node never written must read as a default GridNode.
    GridNode got = GetGridNode(grid, i), want = model.count(i) ? model[i] : GridNode{};
    EXPECT_EQ(got.value, want.value) << i;
    EXPECT_EQ(got.data, want.data) << i;
    EXPECT_EQ(got.extra, want.extra) << i;
  };
  // Untouched nodes are blank before anything is written.
  check(650);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::TempFile);
  // The store file exists as soon as the grid does, and ReleaseGrid deletes it, as the final count
  // shows.
  EXPECT_EQ(CountFiles("grd"), 1);
  // Some in index order, then scattered writes with reads in between, so
  // that nodes live in the write window, the read block and the file.
  for (int64_t i = 0; i < 200; ++i) write(i);
  // Two writes for every read, at random places.
  for (int k = 0; k < 800; ++k) {
    int64_t i = int64_t(random() % 651);
    if (k % 3) write(i);
    else check(i);
  }
  for (int64_t i = 650; i >= 0; --i) check(i);
  for (int64_t i = 0; i < 651; i += 7) check(i);
  // Some reads must have gone past both buffers.
  EXPECT_GT(grid->misses, 0);
  SetGridNode(grid, 651, GridNode{});  // ignored
  // Index -1, like 651, lies outside the grid; node 650 must keep its value.
  SetGridNode(grid, -1, GridNode{});
  check(650);
  ReleaseGrid(grid);
  EXPECT_EQ(CountFiles("grd"), 0);
}

TEST_F(GridTest, FillBlanksEveryNodeWithTheSecondFlag) {
  // The same blanks are expected from memory and from the temporary file; 3 x 3 cells give the 16
  // nodes read below.
  for (int64_t budget : {int64_t(500000), int64_t(1)}) {
    GridPolicy().memoryBudget = budget;
    GridPolicy().readBlock = 28000;
    // The last argument true sets the second flag to '1' on every node.
    ElevationGrid* grid = CreateGrid(0, 0, 1, 1, 3, 3, 0, true);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->StoreMode(), budget == 1 ? ElevationGrid::Store::TempFile : ElevationGrid::Store::Memory);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(GetGridNode(grid, i).second, '1') << i;
      EXPECT_FALSE(GetGridNode(grid, i).HasData()) << i;
    }
    ReleaseGrid(grid);
  }
}

TEST_F(GridTest, ManyMissesConvertTheTemporaryFileToMemory) {
  // 101 x 101 = 10201 nodes against a budget of 10 keep the grid in the file after all the writes.
  GridPolicy().memoryBudget = 10;
  GridPolicy().readBlock = 64;
  GridPolicy().writeWindow = 32;
  ElevationGrid* grid = CreateGrid(0, 0, 1, 1, 100, 100, 0, false);
  for (int64_t i = 0; i < grid->NodeCount(); ++i) {
    GridNode node;
    node.value = double(i);
    node.data = '1';
    SetGridNode(grid, i, node);
  }
  ASSERT_EQ(grid->StoreMode(), ElevationGrid::Store::TempFile);
  // Two far-apart nodes read in turn: every lookup misses the buffers.
  int64_t far = 5000;
  // The bound only ends the loop if no conversion happens; the loop stops as soon as the store
  // turns to memory.
  for (int k = 0; k < 250001 && grid->StoreMode() == ElevationGrid::Store::TempFile; ++k) {
    ASSERT_EQ(GetGridNode(grid, 0).value, 0);
    ASSERT_EQ(GetGridNode(grid, far).value, double(far));
  }
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
  // The conversion deletes the store file and keeps every value.
  EXPECT_EQ(CountFiles("grd"), 0);
  for (int64_t i : {int64_t(0), int64_t(77), grid->NodeCount() - 1}) EXPECT_EQ(GetGridNode(grid, i).value, double(i));
  ReleaseGrid(grid);
}

TEST_F(GridTest, CreateRefusesSizesItCannotAddress) {
  // 11585 squared is 134212225; at the 16 bytes per Nx * Ny of the first case, 11586 x 11586 gives
  // 2147766336, above 2147483647.
  const struct {
    int32_t nx, ny;
    bool made;
  } cases[] = {
      {11585, 11585, true},  // 2147395600 bytes by Nx * Ny
      {11586, 11586, false},
      {-1, 5, false},
      {0, 2147483647, false},
      {0, 10, true},
  };
  GridPolicy().memoryBudget = 0;  // nothing is allocated before the first access
  for (const auto& c : cases) {
    ElevationGrid* grid = CreateGrid(0, 0, 1, 1, c.nx, c.ny, 0, false);
    EXPECT_EQ(grid != nullptr, c.made) << c.nx << " x " << c.ny;
    ReleaseGrid(grid);
  }
}

TEST_F(GridTest, NeighboursAndCoordinates) {
  // Origin (5, 7), steps 2 and 3, and 3 x 2 cells.
  ElevationGrid* grid = CreateGrid(5, 7, 2, 3, 3, 2, 1, false);  // 4 x 3 nodes
  const struct {
    // -1 means no neighbour: before a row's first node, after its last, below row 0, above the
    // last row, and for any index past the grid.
    int64_t index, left, right, lower, upper;
  } cases[] = {
      {0, -1, 1, -1, 4},
      {3, 2, -1, -1, 7},  // last node of the first row
      {5, 4, 6, 1, 9},
      {8, -1, 9, 4, -1},  // first node of the last row
      {11, 10, -1, 7, -1},
      {12, -1, -1, -1, -1},  // beyond the grid
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GridLeftNeighbour(grid, c.index), c.left) << c.index;
    EXPECT_EQ(GridRightNeighbour(grid, c.index), c.right) << c.index;
    EXPECT_EQ(GridLowerNeighbour(grid, c.index), c.lower) << c.index;
    EXPECT_EQ(GridUpperNeighbour(grid, c.index), c.upper) << c.index;
  }
  // Arguments are column then row: column 2, row 1 is 1 * 4 + 2 = 6, at x = 5 + 2 * 2 = 9 and y =
  // 7 + 3 = 10.
  EXPECT_EQ(GridNodeIndex(grid, 2, 1), 6);
  EXPECT_EQ(GridNodeX(grid, 6), 9);
  EXPECT_EQ(GridNodeY(grid, 6), 10);
  EXPECT_EQ(GridNodeCount(nullptr), -1);
  ReleaseGrid(grid);

  // With Nx 0 the bad-coordinate value comes back, and the size error is printed after the GET X
  // message.
  ElevationGrid* flat = CreateGrid(0, 0, 1, 0, 0, 3, 1, false);
  EXPECT_EQ(GridNodeX(flat, 1), kGridBadCoordinate);
  EXPECT_NE(ConsoleCapture::Text().find("Internal Error: GET X ERROR!\nInternal Error: Grid size error\n"),
            std::string::npos);
  ReleaseGrid(flat);
  // With sizes set but a y step of 0, the step error is printed.
  ElevationGrid* noStep = CreateGrid(0, 0, 1, 0, 2, 3, 1, false);
  EXPECT_EQ(GridNodeY(noStep, 1), kGridBadCoordinate);
  EXPECT_NE(ConsoleCapture::Text().find("Internal Error: Grid step error\n"), std::string::npos);
  ReleaseGrid(noStep);
}

TEST_F(GridTest, StatisticsCountOnlyNodesWithData) {
  // The fixture's nodes lie 10 apart from the origin. Nodes 1, 2 and 4 have data at (10,0), (20,0)
  // and (10,10), so the bounds cover only these and the mean is (4 + 2 + 9) / 3 = 5.
  ElevationGrid* grid = Grid({kNaN, 4, 2, kNaN, 9, kNaN}, 2, 1);
  GridStats s = GridStatistics(grid);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.minX, 10);
  EXPECT_EQ(s.maxX, 20);
  EXPECT_EQ(s.minY, 0);
  EXPECT_EQ(s.maxY, 10);
  EXPECT_EQ(s.minZ, 2);
  EXPECT_EQ(s.maxZ, 9);
  EXPECT_DOUBLE_EQ(s.meanZ, 5);
  ReleaseGrid(grid);
  ElevationGrid* empty = Grid({kNaN, kNaN, kNaN, kNaN}, 1, 1);
  s = GridStatistics(empty);
  // With no node holding data the results are zeros.
  EXPECT_EQ(s.minZ, 0);
  EXPECT_EQ(s.maxZ, 0);
  EXPECT_EQ(s.count, 0);
  ReleaseGrid(empty);
}

// 3 x 3 nodes, step 10:   row 2:  6  7  8
//                         row 1:  3  4  5   (values below)
//                         row 0:  0  1  2
TEST_F(GridTest, BlendedInterpolationAgainstHandValues) {
  // The values follow z = x + 4y: the node at column 1, row 1 is 10 + 40 = 50.
  ElevationGrid* grid = Grid({0, 10, 20, 40, 50, 60, 80, 90, 100}, 2, 2);
  ElevationGrid* holey = Grid({kNaN, 10, 20, 40, 50, 60, 80, 90, 100}, 2, 2);
  // tau is 1/1000 of the 20-wide extent: a point 0.01 outside still reads, and one 0.04 outside
  // does not.
  const double tau = 20.0 / 1000;
  const struct {
    const char* what;
    ElevationGrid* grid;
    double x, y, z;
  } cases[] = {
      {"at a node", grid, 10, 10, 50},
      {"at the last node", grid, 20, 20, 100},
      {"cell centre: mean of the corners", grid, 5, 5, 25},
      // Plane z = x + 4y: the blend of exact side values is exact.
      {"inside a cell", grid, 12.5, 3, 24.5},
      {"on a side", grid, 5, 0, 5},
      {"within tolerance left of the grid", grid, -0.0005 * 20, 5, 20},
      {"beyond tolerance left of the grid", grid, -0.002 * 20, 5, kGridNoData},
      {"beyond tolerance above the grid", grid, 5, 20 + 2 * tau, kGridNoData},
      // On the right edge the cell has no right corners: inverse distance
      // over the two left ones, equally far.
      {"right edge between nodes", grid, 20, 15, 80},
      {"on a corner without data", holey, 0, 0, kGridNoData},
      {"near a corner with data", holey, 10 - tau / 2, 10, 50},
      // No corner with data nor a side with both: nothing to give.
      {"on a side whose corner has no data", holey, 0, 5, kGridNoData},
  };
  // Method 1 is the blend.
  for (const auto& c : cases)
    EXPECT_NEAR(InterpolateGrid(c.grid, c.x, c.y, 1), c.z, 1e-9) << c.what;
  ReleaseGrid(grid);
  ReleaseGrid(holey);
}

TEST_F(GridTest, CubicMethodsAgainstHandValues) {
  // z = x^2 / 100 + x y / 400 + y on a 6 x 6 lattice of step 10: both cubic
  // methods reproduce a quadratic exactly.
  auto f = [](double x, double y) { return x * x / 100 + x * y / 400 + y; };
  std::vector<double> values;
  // Values go in row by row from row 0, so node row * 6 + column holds f(column * 10, row * 10).
  for (int row = 0; row <= 5; ++row)
    for (int column = 0; column <= 5; ++column) values.push_back(f(column * 10, row * 10));
  ElevationGrid* grid = Grid(values, 5, 5);
  for (int method : {2, 3}) {
    EXPECT_NEAR(InterpolateGrid(grid, 20, 20, method), f(20, 20), 1e-9) << method;
    EXPECT_NEAR(InterpolateGrid(grid, 25, 25, method), f(25, 25), 1e-9) << method;
    EXPECT_NEAR(InterpolateGrid(grid, 13, 27.5, method), f(13, 27.5), 1e-9) << method;
    // A cell at the grid's edge lacks its 4 x 4 neighbourhood: method 1.
    EXPECT_EQ(InterpolateGrid(grid, 5, 5, method), InterpolateGrid(grid, 5, 5, 1)) << method;
    // Just left of the grid is outside for the cubic methods too.
    EXPECT_EQ(InterpolateGrid(grid, -0.01, 25, method), kGridNoData) << method;
  }
  // The blend is not exact for the quadratic: the cubic methods are needed.
  EXPECT_GT(std::fabs(InterpolateGrid(grid, 25, 25, 1) - f(25, 25)), 1e-3);
  // Method 2 needs data in all 16 nodes; method 3 ignores the flags.
  GridNode node = GetGridNode(grid, GridNodeIndex(grid, 1, 1));
  node.data = '0';
  SetGridNode(grid, GridNodeIndex(grid, 1, 1), node);
  EXPECT_EQ(InterpolateGrid(grid, 25, 25, 2), InterpolateGrid(grid, 25, 25, 1));
  EXPECT_NEAR(InterpolateGrid(grid, 25, 25, 3), f(25, 25), 1e-9);
  ReleaseGrid(grid);
}

TEST_F(GridTest, ResampleAndCopy) {
  ElevationGrid* grid = Grid({0, 10, 20, 40, 50, 60, 80, 90, 100}, 2, 2);
  grid->notes = {"kept"};
  // Resampling to 0 cells across is refused, with a console error.
  EXPECT_EQ(ResampleGrid(grid, 0, 3, kGridBadCoordinate, kGridBadCoordinate), nullptr);
  EXPECT_NE(ConsoleCapture::Text().find("\nError: failed to change grid resolution\n"), std::string::npos);
  // 4 x 4 cells over the 20-wide extent give a step of 5 and 25 nodes; the blend is exact on this
  // plane, so each node equals x + 4y.
  ElevationGrid* fine = ResampleGrid(grid, 4, 4, kGridBadCoordinate, kGridBadCoordinate);
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->stepX, 5);
  EXPECT_EQ(GridNodeCount(fine), 25);
  for (int64_t i = 0; i < 25; ++i) {
    double x = GridNodeX(fine, i), y = GridNodeY(fine, i);
    EXPECT_NEAR(GetGridNode(fine, i).value, x + 4 * y, 1e-9) << i;
  }
  ReleaseGrid(fine);
  // A wider extent than the grid's: outside nodes have no data.
  ElevationGrid* wide = ResampleGrid(grid, 2, 1, 40, 20);
  EXPECT_TRUE(GetGridNode(wide, 0).HasData());
  EXPECT_FALSE(GetGridNode(wide, 2).HasData());
  ReleaseGrid(wide);
  // The copy must keep both the values and the notes.
  ElevationGrid* copy = CopyGrid(grid, 0);
  for (int64_t i = 0; i < 9; ++i) EXPECT_EQ(GetGridNode(copy, i).value, GetGridNode(grid, i).value);
  EXPECT_EQ(copy->notes, grid->notes);
  ReleaseGrid(copy);
  ReleaseGrid(grid);
}

TEST_F(GridTest, DiskSpeedIsCachedPerFolderAndSparesExistingFiles) {
  std::string existing = temp.Write("test.bin", "keep me");
  // The first call measures the folder and must leave the existing file as it was.
  long first = DiskSpeedTest(existing.c_str(), 1000);
  EXPECT_GT(first, 0);
  // Same folder: the cached speed comes back despite the shorter time, and no other.bin is left
  // behind.
  EXPECT_EQ(DiskSpeedTest((temp / "other.bin").c_str(), 10), first);
  std::ifstream in(existing);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep me");
  EXPECT_EQ(CountFiles("test.bin"), 1);
  EXPECT_EQ(CountFiles("other.bin"), 0);
  // A folder that does not exist gives -1.
  EXPECT_EQ(DiskSpeedTest((temp / "no/such/folder/x.bin").c_str(), 10), -1);
}

// The memory policy of large grids, as a pure function of the machine's
// memory: small grids and silent machines keep the policy's sizes.
TEST(GridMemoryPolicy, SizesFollowTheMachinesMemory) {
  const uint64_t MiB = uint64_t(1) << 20, GiB = uint64_t(1) << 30;
  const uint64_t unlimited = uint64_t(1) << 47;
  struct Case {
    const char* name;
    int64_t cells;
    GridMachineMemory memory;
    GridStoreSizes want;
  };
  // The worked numbers use 16 bytes per node. The read block is four times the window and the
  // in-place window twice it. At 42000 cells the defaults hold even on a large machine, and at
  // 560039 only the budget follows the machine. In the busy case the window of 8192 falls below
  // the default 14000, so the defaults stand.
  const Case cases[] = {
      {"small grid", 42000, {unlimited, 16 * GiB, 8 * GiB, 50}, {500000, 28000, 14000, 14000}},
      {"machine says nothing", 42001, {unlimited, 0, 0, 0}, {500000, 28000, 14000, 14000}},
      // Half of 8 GiB is 268435456 nodes; the window is capped at 4M nodes.
      {"plenty of memory", 1000000, {unlimited, 16 * GiB, 8 * GiB, 50},
       {268435456, 16777216, 4194304, 8388608}},
      {"just below the window threshold", 560039, {unlimited, 16 * GiB, 8 * GiB, 50},
       {268435456, 28000, 14000, 14000}},
      // The process can map 256 MiB: half is 8M nodes, a window of 128K.
      {"address space limits", 1000000, {256 * MiB, 16 * GiB, 15 * GiB, 10},
       {8388608, 524288, 131072, 262144}},
      // A busy machine: an eighth of 64 MiB is 512K nodes, window 8192.
      {"busy machine", 1000000, {unlimited, 16 * GiB, 64 * MiB, 90},
       {524288, 28000, 14000, 14000}},
      // Never below the policy's budget.
      {"almost no memory", 1000000, {unlimited, 16 * GiB, 1 * MiB, 99},
       {500000, 28000, 14000, 14000}},
  };
  for (const Case& c : cases) {
    // Machine memory is passed in, so the function's result depends only on these inputs.
    GridStoreSizes got = GridSizesForMachine(c.cells, c.memory, ElevationGridPolicy{});
    EXPECT_EQ(got.memoryBudget, c.want.memoryBudget) << c.name;
    EXPECT_EQ(got.readBlock, c.want.readBlock) << c.name;
    EXPECT_EQ(got.writeWindow, c.want.writeWindow) << c.name;
    EXPECT_EQ(got.inPlaceWindow, c.want.inPlaceWindow) << c.name;
  }
}

GridMachineMemory RoomyMachine() {
  // Handed over through GridPolicy().machineMemory in place of the real machine.
  return GridMachineMemory{uint64_t(1) << 47, uint64_t(16) << 30, uint64_t(8) << 30, 40};
}
// 30 MB available: a share of 960000 nodes, a window of 15000.
GridMachineMemory TightMachine() {
  return GridMachineMemory{uint64_t(1) << 47, uint64_t(16) << 30, 30720000, 40};
}

TEST_F(GridTest, LargeGridsTakeTheirStoreFromTheMachinesMemory) {
  // 800 x 800 cells: above the default budget of 500000.
  GridPolicy().machineMemory = RoomyMachine;
  // 801 x 801 = 641601 nodes exceed 500000 but fit the roomy machine's share, so they are kept in
  // memory.
  ElevationGrid* grid = CreateGrid(0, 0, 1, 1, 800, 800, -1, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::Memory);
  ReleaseGrid(grid);

  // When the machine is not followed, the default budget and the default window of 14000 apply.
  GridPolicy().followMachine = false;
  grid = CreateGrid(0, 0, 1, 1, 800, 800, -1, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::TempFile);
  EXPECT_EQ(grid->WriteWindowNodes(), 14000);
  ReleaseGrid(grid);

  // A million cells beyond a tight machine's share: the temporary file,
  // with the machine's window and a read block four times it.
  GridPolicy().followMachine = true;
  GridPolicy().machineMemory = TightMachine;
  // 1001 x 1001 = 1002001 nodes exceed the 960000-node share.
  grid = CreateGrid(0, 0, 1, 1, 1000, 1000, -1, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->StoreMode(), ElevationGrid::Store::TempFile);
  EXPECT_EQ(grid->WriteWindowNodes(), 15000);
  EXPECT_EQ(grid->ReadBlockNodes(), 60000);
  // Nodes written in index order come back through the larger buffers.
  for (int64_t i = 0; i < grid->NodeCount(); i += 3) {
    GridNode node;
    node.value = double(i);
    node.data = '1';
    SetGridNode(grid, i, node);
  }
  for (int64_t i = grid->NodeCount() - 1; i >= 0; i -= 7)
    ASSERT_EQ(GetGridNode(grid, i).value, i % 3 ? 0.0 : double(i)) << i;
  ReleaseGrid(grid);
}

// Reading progress: through the progress function when there is one (at
// the first node, every 500000 binary or 50000 text nodes, and at the end),
// else, above 100000 nodes, on the console meter.
TEST_F(GridTest, ReadingReportsProgressThroughTheFunctionOrTheConsoleMeter) {
  // Static, so the lambda can stay captureless and still collect the texts.
  static std::vector<std::string> sent;
  auto collect = [](const char* text, long) { sent.emplace_back(text); };
  BinaryHeader h;
  h.nx = h.ny = 799;  // 640000 nodes
  h.dataOffset = 184;
  h.nodeSize = 2;
  std::string binary = BinaryGridHeader(h) + Nodes16(std::vector<unsigned>(640000, 5));
  // Sizes of 331 give 332 x 332 nodes, each on its own line below.
  std::string text = "0\n0\n331\n331\n331\n331\n";  // 332 x 332 = 110224 nodes
  for (int i = 0; i < 110224; ++i) text += "1\n";
  struct Case {
    std::string name, bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"binary.bin", binary,
       {"\nReading Cell ...    ", "\rReading cell> 0    ", "\rReading cell> 500000    ",
        "\rReading cell> 640000    \n"}},
      {"text.grd", text,
       {"\nReading Cell ...    ", "\rReading cell> 0    ", "\rReading cell> 50000    ",
        "\rReading cell> 100000    ", "\rReading cell> 110224    \n"}},
  };
  // Each file is read twice: once with the progress function, once without.
  for (const Case& c : cases) {
    std::string path = temp.Write(c.name, c.bytes);
    sent.clear();
    ConsoleCapture console;
    ElevationGrid* grid = OpenGrid(path.c_str(), collect, 1, nullptr, false);
    ASSERT_NE(grid, nullptr) << c.name;
    ReleaseGrid(grid);
    EXPECT_EQ(sent, c.want) << c.name;
    // When a progress function is given, the console stays silent.
    EXPECT_EQ(ConsoleCapture::Text(), "") << c.name;

    ConsoleCapture meter;
    grid = OpenGrid(path.c_str(), nullptr, 1, nullptr, false);
    ASSERT_NE(grid, nullptr) << c.name;
    ReleaseGrid(grid);
    const std::string& shown = ConsoleCapture::Text();
    // The meter starts at 0%, shows each of 1 to 100, and ends with a newline after 100%.
    EXPECT_EQ(shown.rfind("Reading Cells ... 0%\r", 0), 0u) << c.name << ": " << shown;
    for (int percent = 1; percent <= 100; ++percent)
      EXPECT_NE(shown.find("Reading Cells ... " + std::to_string(percent) + "%\r"), std::string::npos)
          << c.name << ": " << percent;
    EXPECT_TRUE(shown.ends_with("Reading Cells ... 100%\r\n"))
        << c.name << ": " << shown.substr(shown.size() > 40 ? shown.size() - 40 : 0);
  }
  // A small grid read without a function shows nothing.
  ConsoleCapture quiet;
  ElevationGrid* grid =
      OpenGrid(temp.Write("small.grd", "0\n0\n1\n1\n1\n1\n1\n2\n3\n4\n").c_str(), nullptr, 1, nullptr, false);
  ASSERT_NE(grid, nullptr);
  ReleaseGrid(grid);
  // 4 nodes are below the 100000 nodes above which the meter is shown.
  EXPECT_EQ(ConsoleCapture::Text(), "");
}

}  // namespace
