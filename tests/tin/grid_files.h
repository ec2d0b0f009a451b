// Grid files built byte by byte for the grid and import tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tin/elevation_grid.h"

namespace gridfiles {

inline void PutDouble(std::string& bytes, std::size_t at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int k = 0; k < 8; ++k) bytes[at + k] = char((bits >> (8 * k)) & 0xff);
}

inline void PutInt32(std::string& bytes, std::size_t at, int32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = char((uint32_t(value) >> (8 * k)) & 0xff);
}

inline void PutUInt16(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = char(value & 0xff);
  bytes[at + 1] = char((value >> 8) & 0xff);
}

struct BinaryHeader {
  double originX = 0, originY = 0, stepX = 1, stepY = 1;
  int32_t nx = 1, ny = 1;
  int32_t dataOffset = 168;
  int32_t word128 = 0;
  unsigned nodeSize = 12;
  unsigned noteSize = 528;
  double base = 0, valueStep = 1;  // 16-bit form
};

// The header; for the 16-bit form (data offset 184) with the value scale.
inline std::string BinaryGridHeader(const BinaryHeader& h) {
  std::string bytes(h.dataOffset == 184 ? 184 : 168, '\0');
  std::memcpy(bytes.data(), "BMGD", 4);
  PutDouble(bytes, 84, h.originX);
  PutDouble(bytes, 92, h.originY);
  PutDouble(bytes, 100, h.stepX);
  PutDouble(bytes, 108, h.stepY);
  PutInt32(bytes, 116, h.nx);
  PutInt32(bytes, 120, h.ny);
  PutInt32(bytes, 124, h.dataOffset);
  PutInt32(bytes, 128, h.word128);
  PutUInt16(bytes, 132, h.nodeSize);
  PutUInt16(bytes, 142, h.noteSize);
  if (bytes.size() == 184) {
    PutDouble(bytes, 168, h.base);
    PutDouble(bytes, 176, h.valueStep);
  }
  return bytes;
}

// 12-byte nodes: the value and 4 bytes that are not read.
inline std::string Nodes12(const std::vector<double>& values) {
  std::string bytes(values.size() * 12, '\x5a');
  for (std::size_t k = 0; k < values.size(); ++k) PutDouble(bytes, k * 12, values[k]);
  return bytes;
}

inline std::string Nodes16(const std::vector<unsigned>& values) {
  std::string bytes(values.size() * 2, '\0');
  for (std::size_t k = 0; k < values.size(); ++k) PutUInt16(bytes, k * 2, values[k]);
  return bytes;
}

inline std::string NoteRecord(const std::string& text) {
  std::string record(528, '\0');
  std::memcpy(record.data(), text.data(), text.size());
  return record;
}

// A grid in memory with its origin at (0, 0) from the node values in index
// order; NaN: a node without data.
inline ElevationGrid* Grid(const std::vector<double>& values, int32_t nx, int32_t ny, double step = 10) {
  ElevationGrid* grid = CreateGrid(0, 0, step, step, nx, ny, 1, false);
  for (std::size_t i = 0; i < values.size(); ++i) {
    GridNode node;
    if (!std::isnan(values[i])) {
      node.value = values[i];
      node.data = '1';
    }
    SetGridNode(grid, int64_t(i), node);
  }
  return grid;
}

}  // namespace gridfiles
