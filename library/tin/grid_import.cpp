// Surfaces from elevation grids: every grid cell becomes a quad (or the
// triangle of its three nodes with data), split by a diagonal or around a
// centre point.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/elevation_grid.h"
#include "tin/zn_tin.h"

namespace {

// The grid reader reports (text, count); the surface's sink takes text.
thread_local ZnTIN::ProgressSink readingSink = nullptr;
// Drops the count and passes the text to the sink set for the length of one OpenGrid call. The
// sink is thread-local, so imports on different threads keep their own sinks.
void ForwardReading(const char* text, long) {
  if (readingSink) readingSink(text);
}
// A quiet surface without a sink: the reader would fall back to the
// console's meter, which quiet suppresses.
void DiscardReading(const char*, long) {}

struct Corner {
  double x, y, z;
};

}  // namespace

// Opens the grid file and imports its nodes. Reading progress goes to the surface's sink, is
// discarded when quiet, or otherwise falls back to the reader's own meter. If the open fails, the
// grid error text is kept and loadError is set.
int ZnTIN::ImportGrid(const char* path, int triangulate, int centreAlways, int centreWhenWarped,
                      int method) {
  importError_.clear();
  readingSink = GetProgressSink();
  GridProgressFunction reading = readingSink ? ForwardReading : IsQuiet() ? DiscardReading : nullptr;
  ElevationGrid* grid = OpenGrid(path, reading, 0, nullptr, true);
  readingSink = nullptr;
  if (!grid) {
    // Nothing to import is no success.
    importError_ = LastGridError();
    loadError = 1;
    return 0;
  }
  FileName() = path;
  int result = ImportGridNodes(grid, triangulate, centreAlways, centreWhenWarped, method);
  ReleaseGrid(grid);
  return result;
}

int ZnTIN::ImportGrid(ElevationGrid* grid, int triangulate, int centreAlways,
                      int centreWhenWarped, int method) {
  importError_.clear();
  if (!grid) {
    importError_ = "no grid to import";
    return 0;
  }
  return ImportGridNodes(grid, triangulate, centreAlways, centreWhenWarped, method);
}

// Each node is the lower-left corner of a cell. The order upper, node, right, upper-right goes
// round the cell, so p[k] to p[k+1] are its sides. Nodes without data are left out: fewer than
// three remaining add nothing, and three add one triangle's edges. A cancel request stops with 0
// and names the node.
int ZnTIN::ImportGridNodes(ElevationGrid* grid, int triangulate, int centreAlways,
                           int centreWhenWarped, int method) {
  int64_t count = GridNodeCount(grid);
  for (int64_t i = 0; i < count; ++i) {
    if (i % 5000 == 0) {
      char text[128];
      std::snprintf(text, sizeof text, "%s ... %ld", Translate("Processing cell"), long(i));
      Progress("\r%s", text);
    }
    if (TakeCancelRequest() > 0) {
      ZnConsolePrint("%s", Translate("\nFunction cancelled at user request."));
      importError_ = "cancelled at node " + std::to_string(i);
      return 0;
    }
    int64_t upper = GridUpperNeighbour(grid, i);
    int64_t right = GridRightNeighbour(grid, i);
    int64_t upperRight = upper < 0 ? -1 : GridRightNeighbour(grid, upper);
    Corner c[4];
    int n = 0;
    for (int64_t index : {upper, i, right, upperRight}) {
      if (index < 0) continue;
      GridNode node = GetGridNode(grid, index);
      if (!node.HasData()) continue;
      c[n++] = Corner{GridNodeX(grid, index), GridNodeY(grid, index), node.value};
    }
    if (n < 3) continue;
    int32_t p[4];
    for (int k = 0; k < n; ++k) p[k] = AddPoint(c[k].x, c[k].y, c[k].z, 1.0);
    if (n == 3) {
      AddEdge(p[0], p[1]);
      AddEdge(p[1], p[2]);
      AddEdge(p[0], p[2]);
      continue;
    }
    // across13 is the height change along the upper-to-right diagonal and across24 along the
    // node-to-upper-right one. The cell is warped when the diagonal midpoints differ by more than
    // a quarter of the larger change. Heights 0, 0, 0, 4 give 0 and 4, means 0 and 2, and 2 > 1,
    // so the cell is warped.
    double across13 = std::fabs(c[0].z - c[2].z), across24 = std::fabs(c[1].z - c[3].z);
    bool warped = std::fabs((c[0].z + c[2].z) / 2 - (c[1].z + c[3].z) / 2) >
                  0.25 * std::max(across13, across24);
    int32_t centre = 0;
    if (centreAlways || (centreWhenWarped && warped)) {
      double x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4;
      double y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
      double z = InterpolateGrid(grid, x, y, method);
      // If there is no interpolated height at the centre, the cell falls back to a diagonal split.
      if (z != kGridNoData) centre = AddPoint(x, y, z, 1.0);
    }
    for (int k = 0; k < 4; ++k) AddEdge(p[k], p[(k + 1) % 4]);
    if (centre > 0) {
      for (int k = 0; k < 4; ++k) AddEdge(centre, p[k]);
    } else if (across13 > across24) {
      AddEdge(p[0], p[2]);
    } else {
      AddEdge(p[1], p[3]);
    }
  }
  // Triangles are only built when asked, followed by the overview.
  if (triangulate) {
    CreateTriangles(0);
    BuildOverview(100, 0, 0, 0);
  }
  keepStructure = 1;
  return 1;
}
