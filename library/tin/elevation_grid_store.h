// The grid's node stores, shared by the grid's own files only.
#pragma once

#include "tin/elevation_grid.h"

struct GridStoreAccess {
  // Memory when the grid is small enough (or memory is forced) and its rows
  // can be had, else the temporary file. Applies the fill option.
  static bool SetUp(ElevationGrid* grid);
  // Sets the store up when that was left for the first access.
  static bool Ensure(ElevationGrid* grid);
  // Serves the nodes from a binary grid file's values.
  static bool SetUpInPlace(ElevationGrid* grid, const std::string& file, int64_t dataOffset,
                           int nodeSize, double base, double valueStep);
  static GridNode Get(ElevationGrid* grid, int64_t index);
  static void Set(ElevationGrid* grid, int64_t index, const GridNode& node);
  static void Free(ElevationGrid* grid);
  static bool& Fill(ElevationGrid* grid) { return grid->fill_; }
  static int& MemoryMode(ElevationGrid* grid) { return grid->memoryMode_; }

  // One value of a binary grid file as a node.
  static GridNode DecodeValue(const unsigned char* bytes, int nodeSize, double base,
                              double valueStep);
};

// Sets the thread's grid error text (see LastGridError).
void SetGridError(std::string text);
