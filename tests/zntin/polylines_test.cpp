/*
 * Tests ChainEdges, which joins the edges of a ZnTIN line set at one elevation into Polyline
 * chains, and WriteGeoJson, which writes polylines as a GeoJSON FeatureCollection. AddChain builds
 * edge sets through AddPoint and AddEdge. Lengths reduces a result to sorted point counts, so the
 * checks do not depend on the order of the chains.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"
#include "tin/zn_tin.h"
#include "zntin/polylines.h"

namespace {

// Adds the chain of locations as edges between merged points.
void AddChain(ZnTIN& lines, const std::vector<ZnPoint3>& chain) {
  // Both ends of every segment go through AddPoint, so separate calls join up only if AddPoint
  // returns the existing index for a repeated location.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    int32_t a = lines.AddPoint(chain[i - 1].x, chain[i - 1].y, chain[i - 1].z);
    int32_t b = lines.AddPoint(chain[i].x, chain[i].y, chain[i].z);
    lines.AddEdge(a, b);
  }
}

std::vector<std::size_t> Lengths(const std::vector<zntin::Polyline>& polylines) {
  std::vector<std::size_t> lengths;
  for (const auto& p : polylines) lengths.push_back(p.points.size());
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

TEST(ZntinPolylines, EdgesChainIntoOpenLinesAndLoops) {
  ZnTIN lines;
  // Added out of order: the middle segment first.
  AddChain(lines, {{1, 0, 5}, {2, 0, 5}});
  AddChain(lines, {{0, 0, 5}, {1, 0, 5}});
  AddChain(lines, {{2, 0, 5}, {3, 1, 5}});
  AddChain(lines, {{10, 10, 5}, {11, 10, 5}, {11, 11, 5}, {10, 11, 5}, {10, 10, 5}});
  // The open line has 4 points from x 0 to 3, and the square loop repeats its first point to make
  // 5, so the sorted lengths are {4, 5}.
  std::vector<zntin::Polyline> polylines = zntin::ChainEdges(lines, 5);
  ASSERT_EQ(Lengths(polylines), (std::vector<std::size_t>{4, 5}));
  for (const auto& line : polylines) {
    EXPECT_EQ(line.elevation, 5);
    if (line.points.size() == 5) {  // the loop closes on its first point
      EXPECT_EQ(line.points.front().x, line.points.back().x);
      EXPECT_EQ(line.points.front().y, line.points.back().y);
    } else {  // the open line runs end to end
      double ends[2] = {line.points.front().x, line.points.back().x};
      std::sort(ends, ends + 2);
      EXPECT_EQ(ends[0], 0);
      EXPECT_EQ(ends[1], 3);
    }
  }
}

TEST(ZntinPolylines, AJunctionEndsChains) {
  ZnTIN lines;
  AddChain(lines, {{0, 0, 1}, {1, 0, 1}});
  AddChain(lines, {{1, 0, 1}, {2, 0, 1}});
  AddChain(lines, {{1, 0, 1}, {1, 1, 1}, {1, 2, 1}});
  // The point (1, 0) has three edges, so chains stop there: two two-point stubs and one
  // three-point branch.
  EXPECT_EQ(Lengths(zntin::ChainEdges(lines, 1)), (std::vector<std::size_t>{2, 2, 3}));
}

TEST(ZntinPolylines, GeoJsonFeaturesCarryTheirElevation) {
  TempFolder folder("zntin-geojson");
  std::string path = folder / "one.geojson";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // One two-point polyline at 7.5; the tiny x checks number formatting, written out as 1e-07.
  std::vector<zntin::Polyline> polylines{{{{0.1, 2, 7.5}, {1e-7, -3, 7.5}}, 7.5}};
  ASSERT_TRUE(zntin::WriteGeoJson(file, polylines));
  std::fclose(file);
  // The expected text fixes the spacing, the one newline per feature and the number formatting
  // exactly.
  EXPECT_EQ(ReadWholeFile(path),
            "{\"type\": \"FeatureCollection\", \"features\": [\n"
            "{\"type\": \"Feature\", \"properties\": {\"elevation\": 7.5}, \"geometry\": {\"type\": \"LineString\", "
            "\"coordinates\": [[0.1, 2, 7.5], [1e-07, -3, 7.5]]}}\n]}\n");
}

}  // namespace
