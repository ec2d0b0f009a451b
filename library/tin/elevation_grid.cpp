// Elevation grids: geometry, node access, statistics, resampling and the
// three interpolation methods.
#include "tin/elevation_grid.h"

#include <algorithm>
#include <cmath>

#include "tin/console.h"
#include "tin/elevation_grid_store.h"

namespace {
// Each thread keeps its own last error, so a failure on one thread does not overwrite what another
// reads.
thread_local std::string gridError;
}  // namespace

const std::string& LastGridError() { return gridError; }
void SetGridError(std::string text) { gridError = std::move(text); }

// The destructor releases the store for every grid, including one CreateGrid deletes after a
// failed set-up.
ElevationGrid::~ElevationGrid() { GridStoreAccess::Free(this); }

bool GridSizeAllowed(int32_t nx, int32_t ny) {
  if (nx < 0 || ny < 0) return false;
  constexpr int64_t kLimit = 2147483647;
  // Products are taken in 64 bits so they cannot overflow. kLimit / 16 is 134217727: 11585 x 11585
  // (134212225 cells) passes, 11586 x 11586 does not.
  if (int64_t(nx) * ny > kLimit / 16) return false;
  // With one size 0 the product says nothing of the node count, which must
  // stay addressable all the same.
  return !((nx == 0 || ny == 0) && (int64_t(nx) + 1) * (int64_t(ny) + 1) > kLimit / 16);
}

ElevationGrid* CreateGrid(double originX, double originY, double stepX, double stepY, int32_t nx,
                          int32_t ny, int memoryMode, bool fill) {
  if (!GridSizeAllowed(nx, ny)) return nullptr;
  auto* grid = new ElevationGrid;
  grid->originX = originX;
  grid->originY = originY;
  grid->stepX = stepX;
  grid->stepY = stepY;
  grid->nx = nx;
  grid->ny = ny;
  GridStoreAccess::MemoryMode(grid) = memoryMode;
  GridStoreAccess::Fill(grid) = fill;
  // Modes 0 and -2 without fill defer the store to first access; mode 1, or mode 0 with fill, sets
  // it up here and the call fails if that fails.
  bool later = (memoryMode == 0 || memoryMode == -2) && !fill;
  if (!later && !GridStoreAccess::SetUp(grid)) {
    delete grid;
    return nullptr;
  }
  return grid;
}

void ReleaseGrid(ElevationGrid* grid) { delete grid; }

int64_t GridNodeCount(const ElevationGrid* grid) { return grid ? grid->NodeCount() : -1; }

int64_t GridNodeIndex(const ElevationGrid* grid, int32_t column, int32_t row) {
  // Row-major with nx + 1 nodes per row and no range check. Example: nx 3, column 2, row 1 give 2
  // + 1 * 4 = 6.
  return int64_t(column) + int64_t(row) * (int64_t(grid->nx) + 1);
}

int64_t GridLeftNeighbour(const ElevationGrid* grid, int64_t index) {
  if (index < 0 || index >= grid->NodeCount()) return -1;
  // Column 0 has no left neighbour: with nx 3, index 4 starts row 1 and gives -1.
  return index % (int64_t(grid->nx) + 1) == 0 ? -1 : index - 1;
}

int64_t GridRightNeighbour(const ElevationGrid* grid, int64_t index) {
  if (index < 0 || index >= grid->NodeCount()) return -1;
  // Column nx, the last node of a row, has no right neighbour.
  return index % (int64_t(grid->nx) + 1) == grid->nx ? -1 : index + 1;
}

int64_t GridLowerNeighbour(const ElevationGrid* grid, int64_t index) {
  if (index < 0 || index >= grid->NodeCount()) return -1;
  // Row 0 has no lower neighbour; otherwise the node one whole row back.
  return index / (int64_t(grid->nx) + 1) == 0 ? -1 : index - (int64_t(grid->nx) + 1);
}

int64_t GridUpperNeighbour(const ElevationGrid* grid, int64_t index) {
  if (index < 0 || index >= grid->NodeCount()) return -1;
  return index / (int64_t(grid->nx) + 1) == grid->ny ? -1 : index + (int64_t(grid->nx) + 1);
}

double GridNodeX(const ElevationGrid* grid, int64_t index) {
  // nx 0 or a zero step is printed as an internal error and answered with kGridBadCoordinate; the
  // index is not range-checked.
  if (grid->nx == 0) {
    ZnConsolePrint("Internal Error: GET X ERROR!\n");
    ZnConsolePrint("Internal Error: Grid size error\n");
    return kGridBadCoordinate;
  }
  if (grid->stepX == 0) {
    ZnConsolePrint("Internal Error: Grid step error\n");
    return kGridBadCoordinate;
  }
  return grid->originX + double(index % (int64_t(grid->nx) + 1)) * grid->stepX;
}

double GridNodeY(const ElevationGrid* grid, int64_t index) {
  if (grid->nx == 0) {
    ZnConsolePrint("Internal Error: GET Y ERROR!\n");
    ZnConsolePrint("Internal Error: Grid size error\n");
    return kGridBadCoordinate;
  }
  if (grid->stepY == 0) {
    ZnConsolePrint("Internal Error: Grid step error\n");
    return kGridBadCoordinate;
  }
  return grid->originY + double(index / (int64_t(grid->nx) + 1)) * grid->stepY;
}

GridNode GetGridNode(ElevationGrid* grid, int64_t index) {
  if (!grid) return GridNode{};
  return GridStoreAccess::Get(grid, index);
}

void SetGridNode(ElevationGrid* grid, int64_t index, const GridNode& node) {
  if (grid) GridStoreAccess::Set(grid, index, node);
}

GridStats GridStatistics(ElevationGrid* grid) {
  // Minima start at kGridBadCoordinate and maxima at its negative, so the first node with data
  // replaces both; the grid must not be null.
  GridStats s{kGridBadCoordinate, kGridBadCoordinate, kGridBadCoordinate,
              -kGridBadCoordinate, -kGridBadCoordinate, -kGridBadCoordinate, 0, 0};
  double sum = 0;
  int64_t columns = int64_t(grid->nx) + 1;
  for (int64_t i = 0, n = grid->NodeCount(); i < n; ++i) {
    GridNode node = GetGridNode(grid, i);
    // Nodes without the data flag or holding kGridNoData are left out of every figure.
    if (!node.HasData() || node.value == kGridNoData) continue;
    double x = grid->originX + double(i % columns) * grid->stepX;
    double y = grid->originY + double(i / columns) * grid->stepY;
    s.minX = std::min(s.minX, x);
    s.maxX = std::max(s.maxX, x);
    s.minY = std::min(s.minY, y);
    s.maxY = std::max(s.maxY, y);
    s.minZ = std::min(s.minZ, node.value);
    s.maxZ = std::max(s.maxZ, node.value);
    sum += node.value;
    ++s.count;
  }
  // Without any data the heights and mean report 0 while the X and Y extremes keep their starting
  // values.
  if (s.count == 0) s.minZ = s.maxZ = 0;
  else s.meanZ = sum / double(s.count);
  return s;
}

ElevationGrid* CopyGrid(ElevationGrid* grid, int memoryMode) {
  // Copies through the node accessors, so any store mode works on either side; notes and path
  // follow, the lookups and misses counters do not.
  if (!grid) return nullptr;
  ElevationGrid* copy = CreateGrid(grid->originX, grid->originY, grid->stepX, grid->stepY,
                                   grid->nx, grid->ny, memoryMode, false);
  if (!copy) return nullptr;
  for (int64_t i = 0, n = grid->NodeCount(); i < n; ++i) SetGridNode(copy, i, GetGridNode(grid, i));
  copy->notes = grid->notes;
  copy->path = grid->path;
  return copy;
}

ElevationGrid* ResampleGrid(ElevationGrid* grid, int32_t a, int32_t b, double maxX, double maxY) {
  if (!grid || a <= 0 || b <= 0) {
    ZnConsolePrint("\nError: failed to change grid resolution\n");
    return nullptr;
  }
  // a and b are the new column and row counts. Example: origin 0, maxX 100, a 4 give step 25 and
  // nodes at 0, 25, 50, 75, 100.
  if (maxX == kGridBadCoordinate) maxX = grid->originX + grid->nx * grid->stepX;
  if (maxY == kGridBadCoordinate) maxY = grid->originY + grid->ny * grid->stepY;
  ElevationGrid* out = CreateGrid(grid->originX, grid->originY, (maxX - grid->originX) / a,
                                  (maxY - grid->originY) / b, a, b, 0, true);
  if (!out) return nullptr;
  int64_t columns = int64_t(a) + 1;
  for (int64_t i = 0, n = out->NodeCount(); i < n; ++i) {
    double x = out->originX + double(i % columns) * out->stepX;
    double y = out->originY + double(i / columns) * out->stepY;
    // Every node takes the blend (method 1); where it yields no data the node stays blank.
    double z = InterpolateGrid(grid, x, y, 1);
    GridNode node;
    if (z != kGridNoData) {
      node.value = z;
      node.data = '1';
    }
    SetGridNode(out, i, node);
  }
  return out;
}

namespace {

// A cell corner; index -1 marks a missing neighbour, with a blank node at 0, 0.
struct Corner {
  int64_t index;
  GridNode node;
  double x, y;
};

Corner CornerAt(ElevationGrid* grid, int64_t index) {
  Corner c{index, GridNode{}, 0, 0};
  if (index < 0) return c;
  int64_t columns = int64_t(grid->nx) + 1;
  c.node = GetGridNode(grid, index);
  c.x = grid->originX + double(index % columns) * grid->stepX;
  c.y = grid->originY + double(index / columns) * grid->stepY;
  return c;
}

// The cell's lower-left node for a location on the grid.
int64_t CellOf(const ElevationGrid* grid, double x, double y) {
  // Example: origin 0, step 10, x 35 give column 3, x -5 clamps to 0, and x at the far edge gives
  // nx, a column without a right neighbour.
  double column = std::floor((x - grid->originX) / grid->stepX);
  double row = std::floor((y - grid->originY) / grid->stepY);
  // A zero step leaves nothing to divide: the first cell.
  if (!std::isfinite(column)) column = 0;
  // 0 / 0 gives NaN and x / 0 infinity; both land in column or row 0.
  if (!std::isfinite(row)) row = 0;
  column = std::clamp(column, 0.0, double(grid->nx));
  row = std::clamp(row, 0.0, double(grid->ny));
  return GridNodeIndex(grid, int32_t(column), int32_t(row));
}

bool Outside(const ElevationGrid* grid, double x, double y, double tolerance) {
  double maxX = grid->originX + grid->nx * grid->stepX;
  double maxY = grid->originY + grid->ny * grid->stepY;
  return !(x >= grid->originX - tolerance && x <= maxX + tolerance &&
           y >= grid->originY - tolerance && y <= maxY + tolerance);
}

double Blend(ElevationGrid* grid, double x, double y) {
  // Snapping distance: a thousandth of the summed steps, 0.02 for steps of 10.
  double tau = (grid->stepX + grid->stepY) / 1000;
  if (Outside(grid, x, y, tau)) return kGridNoData;
  double maxX = grid->originX + grid->nx * grid->stepX;
  double maxY = grid->originY + grid->ny * grid->stepY;
  // Points within tau outside the grid are moved onto its border.
  x = std::clamp(x, grid->originX, maxX);
  y = std::clamp(y, grid->originY, maxY);
  int64_t ll = CellOf(grid, x, y);
  Corner LL = CornerAt(grid, ll);
  Corner LR = CornerAt(grid, GridRightNeighbour(grid, ll));
  Corner UL = CornerAt(grid, GridUpperNeighbour(grid, ll));
  // Reached through the upper-left corner, so a missing upper row leaves it missing too.
  Corner UR = CornerAt(grid, UL.index < 0 ? -1 : GridRightNeighbour(grid, UL.index));
  const Corner* order[4] = {&LL, &LR, &UR, &UL};
  // All four corners exist only for a cell off the last column and row.
  bool all = LL.index >= 0 && LR.index >= 0 && UL.index >= 0 && UR.index >= 0;
  bool anyData = false;
  for (const Corner* c : order) anyData = anyData || (c->index >= 0 && c->node.HasData());

  if (all && anyData) {
    double dL = x - LL.x, dR = LR.x - x, dB = y - LL.y, dT = UL.y - y;
    // Linear interpolation from a toward b by the share da / (da + db); both distances 0 return a.
    auto along = [](double a, double b, double da, double db) {
      return da + db == 0 ? a : a + (b - a) * da / (da + db);
    };
    double left = along(LL.node.value, UL.node.value, dB, dT);
    double right = along(LR.node.value, UR.node.value, dB, dT);
    double bottom = along(LL.node.value, LR.node.value, dL, dR);
    double top = along(UL.node.value, UR.node.value, dL, dR);
    // Distances under tau count as lying on that side.
    for (double* d : {&dL, &dR, &dB, &dT})
      if (*d < tau) *d = 0;
    // Inside the cell, each side's interpolation is weighted by the inverse distance to that side.
    // Example: dL 2, dR 8, dB 5, dT 5 give weights 0.5, 0.125, 0.2, 0.2, so the left value carries
    // about 49%.
    if (dL != 0 && dR != 0 && dB != 0 && dT != 0) {
      double w = 1 / dL + 1 / dR + 1 / dB + 1 / dT;
      return (left / dL + right / dR + bottom / dB + top / dT) / w;
    }
    bool found = false;
    double result = kGridNoData;
    // On a corner within tau, that corner's value; if several qualify, the last in the order LL,
    // LR, UR, UL.
    for (const Corner* c : order) {
      if (c->node.HasData() && std::fabs(c->x - x) <= tau && std::fabs(c->y - y) <= tau) {
        result = c->node.value;
        found = true;
      }
    }
    if (found) return result;
    // On a side, that side's interpolation when both its corners have data; a later check
    // overrides an earlier one, and with none the result stays kGridNoData.
    if (UL.node.HasData() && UR.node.HasData() && dT == 0) result = top;
    if (LL.node.HasData() && LR.node.HasData() && dB == 0) result = bottom;
    if (LL.node.HasData() && UL.node.HasData() && dL == 0) result = left;
    if (LR.node.HasData() && UR.node.HasData() && dR == 0) result = right;
    // On a side whose corner has no data nothing can be blended.
    return result;
  }

  // Last row or column, or no corner with data: inverse-distance weighting of the existing corners
  // with data. A corner within tau is returned at once, so d is never 0 here; no such corner gives
  // kGridNoData.
  double sum = 0, weights = 0;
  for (const Corner* c : order) {
    if (c->index < 0 || !c->node.HasData()) continue;
    double d = std::hypot(c->x - x, c->y - y);
    if (d <= tau) return c->node.value;
    sum += c->node.value / d;
    weights += 1 / d;
  }
  return weights > 0 ? sum / weights : kGridNoData;
}

// The 4 x 4 nodes from one column left and one row below the cell's
// lower-left node; false when one does not exist.
bool Neighbourhood(ElevationGrid* grid, int64_t ll, GridNode nodes[4][4]) {
  int64_t columns = int64_t(grid->nx) + 1;
  int64_t column = ll % columns, row = ll / columns;
  // The cell needs one node left of and below it and two right of and above it: with nx 5, columns
  // 1 to 3 pass.
  if (column < 1 || column + 2 > grid->nx || row < 1 || row + 2 > grid->ny) return false;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) nodes[j][i] = GetGridNode(grid, ll + (i - 1) + (j - 1) * columns);
  return true;
}

double Lagrange(ElevationGrid* grid, double x, double y) {
  // No tolerance here, unlike the blend.
  if (Outside(grid, x, y, 0)) return kGridNoData;
  int64_t ll = CellOf(grid, x, y);
  GridNode n[4][4];
  // Near the border, or with any of the 16 nodes lacking data, the blend answers instead.
  if (!Neighbourhood(grid, ll, n)) return Blend(grid, x, y);
  for (auto& row : n)
    for (const GridNode& node : row)
      if (!node.HasData()) return Blend(grid, x, y);
  Corner LL = CornerAt(grid, ll);
  double s = (x - LL.x) / grid->stepX, t = (y - LL.y) / grid->stepY;
  // Cubic Lagrange weights for nodes at offsets -1, 0, 1, 2; at u 0 they are 0, 1, 0, 0, so a
  // point on a node returns its value.
  auto weights = [](double u, double w[4]) {
    w[0] = -u * (u - 1) * (u - 2) / 6;
    w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
    w[2] = -(u + 1) * u * (u - 2) / 2;
    w[3] = (u + 1) * u * (u - 1) / 6;
  };
  double wx[4], wy[4];
  weights(s, wx);
  weights(t, wy);
  double sum = 0, total = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      sum += wx[i] * wy[j] * n[j][i].value;
      total += wx[i] * wy[j];
    }
  // The weights sum to 1 in exact arithmetic; dividing by their total evens out rounding.
  return sum / total;
}

// Bicubic patch through the cell's corner values and derivatives (the
// derivatives scaled to the cell), evaluated at (s, t) in cell units.
double Bicubic(ElevationGrid* grid, double x, double y) {
  if (Outside(grid, x, y, 0)) return kGridNoData;
  int64_t ll = CellOf(grid, x, y);
  GridNode n[4][4];
  if (!Neighbourhood(grid, ll, n)) return Blend(grid, x, y);
  double d1 = grid->stepX, d2 = grid->stepY;
  if (d1 == 0 || d2 == 0) {
    ZnConsolePrint("Bad input in routine bcuint");
    return Blend(grid, x, y);
  }
  // Maps cell offsets -1 to 2 onto the 4 x 4 array.
  auto z = [&](int i, int j) { return n[j + 1][i + 1].value; };
  // f, fx, fy, fxy at corner (i, j) with i, j in {0, 1}; derivatives in
  // cell units.
  double f[2][2], fx[2][2], fy[2][2], fxy[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      f[i][j] = z(i, j);
      // Central differences over two nodes, halved, give derivatives per cell step.
      fx[i][j] = (z(i + 1, j) - z(i - 1, j)) / 2;
      fy[i][j] = (z(i, j + 1) - z(i, j - 1)) / 2;
      fxy[i][j] = (z(i + 1, j + 1) - z(i - 1, j + 1) - z(i + 1, j - 1) + z(i - 1, j - 1)) / 4;
    }
  // A = M F M transposed puts the coefficient of s^i t^j in A[i][j]; at s = t = 0 only A[0][0] =
  // f[0][0], the lower-left value, remains.
  static const double M[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {-3, 3, -2, -1}, {2, -2, 1, 1}};
  double F[4][4] = {{f[0][0], f[0][1], fy[0][0], fy[0][1]},
                    {f[1][0], f[1][1], fy[1][0], fy[1][1]},
                    {fx[0][0], fx[0][1], fxy[0][0], fxy[0][1]},
                    {fx[1][0], fx[1][1], fxy[1][0], fxy[1][1]}};
  double MF[4][4] = {}, A[4][4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) MF[r][c] += M[r][k] * F[k][c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) A[r][c] += MF[r][k] * M[c][k];
  Corner LL = CornerAt(grid, ll);
  double s = (x - LL.x) / d1, t = (y - LL.y) / d2;
  double result = 0;
  // Horner's scheme in t within each power of s, then in s.
  for (int i = 3; i >= 0; --i) {
    double row = 0;
    for (int j = 3; j >= 0; --j) row = row * t + A[i][j];
    result = result * s + row;
  }
  return result;
}

}  // namespace

double InterpolateGrid(ElevationGrid* grid, double x, double y, int method) {
  // A null grid or non-finite coordinates give kGridNoData; any method other than 2 or 3 means the
  // blend.
  if (!grid || !std::isfinite(x) || !std::isfinite(y)) return kGridNoData;
  switch (method) {
    case 2: return Lagrange(grid, x, y);
    case 3: return Bicubic(grid, x, y);
    default: return Blend(grid, x, y);
  }
}
