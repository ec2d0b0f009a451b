// Regular grids of elevations: a lattice of (Nx + 1) x (Ny + 1) nodes, each
// with a value or no data, kept in memory, in a temporary file behind a read
// block and a write window, or read in place from a binary grid file.
//
// Errors: OpenGrid prints "\n%s '%s'." on the console like the rest of the
// library; the precise reason (file, byte offset or line, what is wrong) is
// kept per thread and read with LastGridError() right after a failed call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One node. The layout is that of a node in the temporary store file:
// value at 0, data flag at 8, second flag at 9, extra word at 12.
struct GridNode {
  double value = 0;       // 0 when the node has no data
  char data = '0';        // '1' the node has data
  char second = '0';      // '1' blanked by CreateGrid's fill option
  uint8_t unused[2] = {0, 0};
  int32_t extra = 0;

  bool HasData() const { return data == '1'; }
};
static_assert(sizeof(GridNode) == 16, "a node is 16 bytes in the store file");

// The elevation that means "no data" in files and interpolation results.
constexpr double kGridNoData = -98765432.1;
// The coordinate given for a node that cannot be placed.
constexpr double kGridBadCoordinate = 98765432.1;

// The machine's memory as the grid stores size themselves to it.
struct GridMachineMemory {
  uint64_t freeAddressSpace = 0;   // what the process can still map
  uint64_t physicalTotal = 0;      // 0: the system does not say
  uint64_t physicalAvailable = 0;  // what new allocations take without paging
  int loadPercent = 0;             // share of physical memory in use
};

// Sizes the store decisions use. Tests and benchmarks change them; the
// defaults are the library's, and those of every grid of at most
// kGridSmallCells cells.
struct ElevationGridPolicy {
  int64_t memoryBudget = 500000;  // Nx * Ny at or above this: temporary file
  int64_t readBlock = 28000;      // nodes
  int64_t writeWindow = 14000;    // nodes
  int64_t inPlaceWindow = 14000;  // values
  int speedTestMillis = 5000;     // duration of one DiskSpeedTest
  // Larger grids take their sizes from the machine's memory
  // (GridSizesForMachine); false keeps the sizes above for every grid.
  bool followMachine = true;
  // Where the machine's memory is read; null: the system (tests set it).
  GridMachineMemory (*machineMemory)() = nullptr;
};
ElevationGridPolicy& GridPolicy();

constexpr int64_t kGridSmallCells = 42000;

// The sizes a grid of `cells` (Nx * Ny) cells is stored with.
struct GridStoreSizes {
  int64_t memoryBudget, readBlock, writeWindow, inPlaceWindow;
};
// At most kGridSmallCells cells, or a machine that does not say: the
// policy's sizes. Above: the grid may take half of the memory the machine
// has available and the process can map (an eighth when the machine's load
// is 80% or more), never less than the policy's budget; a temporary-file
// store's write window is 1/64 of that share (at most 4M nodes) and its read
// block four times the window, once the window exceeds 14000 nodes and the
// grid has at least 560040 cells. The in-place window is half the read block.
GridStoreSizes GridSizesForMachine(int64_t cells, const GridMachineMemory& memory,
                                   const ElevationGridPolicy& policy);

// Text and count of node reading ("Reading cell").
using GridProgressFunction = void (*)(const char* text, long count);

class ElevationGrid {
 public:
  enum class Store { None, Memory, TempFile, InPlace };

  ElevationGrid() = default;
  ~ElevationGrid();
  ElevationGrid(const ElevationGrid&) = delete;
  ElevationGrid& operator=(const ElevationGrid&) = delete;

  double originX = 0, originY = 0, stepX = 0, stepY = 0;
  int32_t nx = 0, ny = 0;
  std::string path;
  std::vector<std::string> notes;
  int64_t lookups = 0, misses = 0;

  int64_t NodeCount() const { return int64_t(nx + 1) * (ny + 1); }
  Store StoreMode() const { return store_; }
  // Buffer sizes of the temporary-file and in-place stores, in nodes.
  int64_t ReadBlockNodes() const { return readCapacity_; }
  int64_t WriteWindowNodes() const { return writeCapacity_; }
  int64_t InPlaceWindowNodes() const { return inPlaceCapacity_; }

 private:
  friend struct GridStoreAccess;

  int memoryMode_ = 0;
  bool fill_ = false;
  Store store_ = Store::None;
  bool conversionTried_ = false;

  // In memory: one array of Nx + 1 nodes per row.
  std::vector<std::unique_ptr<GridNode[]>> rows_;

  // Temporary file: node i at byte i * 16.
  std::FILE* tempFile_ = nullptr;
  std::string tempPath_;
  std::vector<GridNode> readBlock_;
  int64_t readStart_ = 0, readCount_ = 0;  // nodes held: [start, start + count)
  int64_t readCapacity_ = 0;
  std::vector<GridNode> writeWindow_;
  int64_t writeStart_ = 0, writeCount_ = 0;  // filled part
  int64_t writeCapacity_ = 0;
  bool writeActive_ = false;

  // In place: the values of a binary grid file, read through a window.
  std::string sourcePath_;
  int64_t dataOffset_ = 0;
  int nodeSize_ = 12;
  double base_ = 0, valueStep_ = 0;
  std::vector<GridNode> inPlace_;
  int64_t inPlaceStart_ = 0, inPlaceCount_ = 0;
  int64_t inPlaceCapacity_ = 0;
};

// False when Nx * Ny * 16 exceeds 2147483647 or a size is negative (or,
// with one size 0, when the node count * 16 does).
bool GridSizeAllowed(int32_t nx, int32_t ny);

// Memory mode: 0 or -2 (without fill) set the store up on first access;
// 1 forces memory; other values (or fill) set it up now. Null when the
// size is not allowed or the store cannot be set up.
ElevationGrid* CreateGrid(double originX, double originY, double stepX, double stepY, int32_t nx,
                          int32_t ny, int memoryMode, bool fill);
// Binary ("BMGD") form first, then the text form. Null on failure (see
// LastGridError()).
ElevationGrid* OpenGrid(const char* path, GridProgressFunction progress, int memoryMode,
                        long* noDataCount, bool readNotes);
// Frees the store (the temporary file is deleted) and the grid.
void ReleaseGrid(ElevationGrid* grid);

// Why the last OpenGrid (or a reader) failed on this thread: "<path>: byte
// <n>: <what>" or "<path>: line <n>: <what>"; empty after a success.
const std::string& LastGridError();

int64_t GridNodeCount(const ElevationGrid* grid);  // -1 without a grid
int64_t GridNodeIndex(const ElevationGrid* grid, int32_t column, int32_t row);
// The neighbour's index, or -1 at the grid's edge.
int64_t GridLeftNeighbour(const ElevationGrid* grid, int64_t index);
int64_t GridRightNeighbour(const ElevationGrid* grid, int64_t index);
int64_t GridLowerNeighbour(const ElevationGrid* grid, int64_t index);
int64_t GridUpperNeighbour(const ElevationGrid* grid, int64_t index);
double GridNodeX(const ElevationGrid* grid, int64_t index);
double GridNodeY(const ElevationGrid* grid, int64_t index);

// A copy of the node; a blank node when it is unavailable.
GridNode GetGridNode(ElevationGrid* grid, int64_t index);
// Out-of-range indexes are ignored.
void SetGridNode(ElevationGrid* grid, int64_t index, const GridNode& node);

struct GridStats {
  double minX, minY, minZ, maxX, maxY, maxZ, meanZ;
  int64_t count;  // nodes with data
};
GridStats GridStatistics(ElevationGrid* grid);

ElevationGrid* CopyGrid(ElevationGrid* grid, int memoryMode);
// maxX or maxY kGridBadCoordinate: the grid's own maxima.
ElevationGrid* ResampleGrid(ElevationGrid* grid, int32_t nx, int32_t ny, double maxX, double maxY);
// Methods 1 (bilinear blend), 2 (cubic Lagrange), 3 (bicubic); kGridNoData
// outside the grid or without data.
double InterpolateGrid(ElevationGrid* grid, double x, double y, int method);

// Seek/read/write operations per 5 seconds on a scratch file at `path`
// (cached per folder for the run), or -1 when it cannot be created.
long DiskSpeedTest(const char* path, int blocks);
// Forgets the cached speeds (tests).
void ClearDiskSpeedCache();
