// What the grid fuzz targets do with a grid file: open it under the
// store chosen by the option byte, then read every node, interpolate and
// import it.
//
// Options: bit 0 memory forced (else the store is chosen, in place
// possible), bit 1 a no-data counter, bit 2 a tiny memory budget and small
// windows (the temporary-file store), bit 3 import as a surface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tin/elevation_grid.h"
#include "tin/zn_tin.h"

inline int FuzzGridFile(const char* tag, const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path =
      std::string("/tmp/zn_fuzz_") + tag + "_" + std::to_string(getpid()) + ".grd";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  uint8_t options = data[0];
  ElevationGridPolicy& policy = GridPolicy();
  policy = ElevationGridPolicy{};
  policy.speedTestMillis = 1;
  if (options & 4) {
    policy.followMachine = false;
    policy.memoryBudget = 1;
    policy.readBlock = 8;
    policy.writeWindow = 4;
    policy.inPlaceWindow = 4;
  }
  long missing = 0;
  ElevationGrid* grid = OpenGrid(path.c_str(), nullptr, options & 1 ? 1 : 0,
                                 options & 2 ? &missing : nullptr, true);
  if (!grid) return 0;
  int64_t count = GridNodeCount(grid);
  for (int64_t i = count - 1; i >= 0; --i) GetGridNode(grid, i);
  GridStatistics(grid);
  double maxX = grid->originX + grid->nx * grid->stepX, maxY = grid->originY + grid->ny * grid->stepY;
  for (int method = 1; method <= 3; ++method) {
    InterpolateGrid(grid, (grid->originX + maxX) / 2, (grid->originY + maxY) / 2, method);
    InterpolateGrid(grid, maxX, maxY, method);
  }
  if (options & 8) {
    ZnTIN tin;
    tin.SetQuiet(true);
    tin.ImportGrid(grid, 0, options & 16, options & 32, 1 + (options >> 6) % 3);
  }
  GridNode node;
  node.data = '1';
  SetGridNode(grid, count / 2, node);
  GetGridNode(grid, 0);
  ReleaseGrid(grid);
  return 0;
}
