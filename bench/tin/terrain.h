// The synthetic terrain of the contouring and simplification benchmarks:
// hills of several sizes and a little roughness on a square grid of unit
// spacing, triangulated by the diagonal from each cell's lower left corner.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

inline double TerrainNoise(int i, int j) {
  uint64_t h = uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return double(h % 1000001) / 1000000.0 - 0.5;
}

inline double TerrainHeight(int i, int j) {
  double x = i, y = j;
  return 50 + 1.06 * (25 * std::sin(x / 97) * std::cos(y / 83) + 10 * std::sin((x + 2 * y) / 31) +
                      4 * std::cos((3 * x - y) / 11) * std::sin(y / 13)) +
         0.3 * TerrainNoise(i, j);
}

struct Terrain {
  int side;
  std::vector<double> z;  // row by row
  double At(int i, int j) const { return z[std::size_t(j) * std::size_t(side) + std::size_t(i)]; }
  // The triangulated grid's elevation at (x, y).
  double Elevation(double x, double y) const {
    int i = std::min(std::max(int(std::floor(x)), 0), side - 2);
    int j = std::min(std::max(int(std::floor(y)), 0), side - 2);
    double u = x - i, v = y - j;
    double a = At(i, j), b = At(i + 1, j), c = At(i + 1, j + 1), d = At(i, j + 1);
    return u >= v ? a + u * (b - a) + v * (c - b) : a + u * (c - d) + v * (d - a);
  }
  // Each cell's two triangles, counter-clockwise, as vertex indexes.
  template <class F>
  void ForEachTriangle(F&& f) const {
    for (int j = 0; j + 1 < side; ++j)
      for (int i = 0; i + 1 < side; ++i) {
        int32_t a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
        f(a, b, c);
        f(a, c, d);
      }
  }
};

// side 708 gives 999 698 triangles.
inline Terrain MakeTerrain(int side) {
  Terrain t{side, {}};
  t.z.resize(std::size_t(side) * std::size_t(side));
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) t.z[std::size_t(j) * std::size_t(side) + std::size_t(i)] = TerrainHeight(i, j);
  return t;
}
