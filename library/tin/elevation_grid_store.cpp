// The three node stores of an elevation grid: rows in memory, a temporary
// file behind a read block and a write window, and a binary grid file read
// in place through a window of values.
#include "tin/elevation_grid_store.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/memory_status.h"
#include "platform/process.h"
#include "tin/console.h"

ElevationGridPolicy& GridPolicy() {
  // A single policy object for the whole process, created on first use. SizesFor reads it each
  // time a store is set up.
  static ElevationGridPolicy policy;
  return policy;
}

GridStoreSizes GridSizesForMachine(int64_t cells, const GridMachineMemory& memory,
                                   const ElevationGridPolicy& policy) {
  GridStoreSizes sizes{policy.memoryBudget, policy.readBlock, policy.writeWindow,
                       policy.inPlaceWindow};
  // Small grids keep the policy's sizes, and so do machines reporting 0 total physical memory.
  if (cells <= kGridSmallCells || memory.physicalTotal == 0) return sizes;
  // The smaller of free address space and available physical memory limits what can be used.
  uint64_t usable = std::min(memory.freeAddressSpace, memory.physicalAvailable);
  // A busy machine keeps more of what is left for the other programs.
  uint64_t share = memory.loadPercent >= 80 ? usable / 8 : usable / 2;
  // The cap at 2^62 keeps the node count within int64_t.
  int64_t nodes = int64_t(std::min<uint64_t>(share / sizeof(GridNode), uint64_t(1) << 62));
  // The machine can raise the memory budget but never lower it below the policy's.
  sizes.memoryBudget = std::max(policy.memoryBudget, nodes);
  // The window is 1/64 of the nodes that fit, capped at 2^22. For example, 64,000,000 nodes give a
  // window of 1,000,000, a read block of 4,000,000 and an in-place window of 2,000,000.
  int64_t window = std::min<int64_t>(nodes / 64, int64_t(1) << 22);
  if (window > 14000 && cells >= 560040) {
    sizes.writeWindow = window;
    sizes.readBlock = 4 * window;
  }
  // Recomputed even when the read block keeps its policy size, and never below 1.
  sizes.inPlaceWindow = std::max<int64_t>(1, sizes.readBlock / 2);
  return sizes;
}

namespace {

GridNode BlankNode() { return GridNode{}; }

GridMachineMemory SystemMemory() {
  platform::PhysicalMemory physical = platform::GetPhysicalMemory();
  GridMachineMemory memory;
  memory.freeAddressSpace = platform::GetFreeMemoryBytes();
  memory.physicalTotal = physical.totalBytes;
  memory.physicalAvailable = physical.availableBytes;
  memory.loadPercent = physical.loadPercent;
  return memory;
}

GridStoreSizes SizesFor(const ElevationGrid* grid) {
  const ElevationGridPolicy& policy = GridPolicy();
  int64_t cells = int64_t(grid->nx) * grid->ny;
  // Sizes come straight from the policy when machine following is off or the grid is small. The
  // machineMemory hook, when set, supplies the figures instead of a query to the system.
  if (!policy.followMachine || cells <= kGridSmallCells)
    return GridStoreSizes{policy.memoryBudget, policy.readBlock, policy.writeWindow,
                          policy.inPlaceWindow};
  GridMachineMemory memory = policy.machineMemory ? policy.machineMemory() : SystemMemory();
  return GridSizesForMachine(cells, memory, policy);
}

// Bytes never written (a gap in the store file) read as zeros: such a node
// is a blank one.
GridNode Normalised(const GridNode& node) {
  if (node.data != '0' && node.data != '1') return BlankNode();
  return node;
}

bool Seek(std::FILE* file, int64_t offset) {
  // Offsets that fseek's long cannot hold are refused rather than truncated.
  if (offset < 0 || offset > int64_t(std::numeric_limits<long>::max())) return false;
  return std::fseek(file, long(offset), SEEK_SET) == 0;
}

// Reads up to `count` nodes at `start`; the part past the end of the file
// is blank. Returns the number read from the file.
int64_t ReadNodes(std::FILE* file, int64_t start, int64_t count, GridNode* out) {
  int64_t got = 0;
  // Each node takes 16 bytes at start × 16, read straight into the GridNode array. When the seek
  // fails, got stays 0 and every node comes back blank.
  if (Seek(file, start * 16)) got = int64_t(std::fread(out, 16, std::size_t(count), file));
  for (int64_t k = 0; k < count; ++k) out[k] = k < got ? Normalised(out[k]) : BlankNode();
  return got;
}

bool WriteNodes(std::FILE* file, int64_t start, int64_t count, const GridNode* nodes) {
  // Writing nothing succeeds without touching the file.
  if (count <= 0) return true;
  if (!Seek(file, start * 16)) return false;
  return std::fwrite(nodes, 16, std::size_t(count), file) == std::size_t(count);
}

// A file of the temporary folder named "grd..." that did not exist before.
std::FILE* CreateTempStoreFile(std::string* path) {
  static std::atomic<unsigned> counter{0};
  std::string folder = platform::GetFolderPath(platform::Folder::Temp, true);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/grd%lu_%u.tmp", platform::GetCurrentProcessId(),
                  counter.fetch_add(1));
    std::string candidate = folder + name;
    // Names that already exist are skipped. If opening a free name fails, the function gives up
    // without trying another.
    if (platform::GetFileAttributesA(candidate.c_str()) != platform::INVALID_FILE_ATTRIBUTES)
      continue;
    if (std::FILE* file = platform::OpenFile(candidate.c_str(), "w+b")) {
      *path = candidate;
      return file;
    }
    return nullptr;
  }
  return nullptr;
}

template <typename T>
bool TryResize(std::vector<T>& v, int64_t size) {
  try {
    // assign resets every element to T{}. On bad_alloc the vector's memory is released and false
    // is returned, so the caller can retry with a smaller size.
    v.assign(std::size_t(size), T{});
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    v.shrink_to_fit();
    return false;
  }
}

}  // namespace

GridNode GridStoreAccess::DecodeValue(const unsigned char* bytes, int nodeSize, double base,
                                      double valueStep) {
  GridNode node;
  if (nodeSize == 2) {
    // In 2-byte nodes, 0 means no data and v codes (v - 1) × step + base: base 100, step 0.5 and v
    // = 3 give 101. A non-finite result becomes a blank node with value 0.
    unsigned v = unsigned(bytes[0]) | unsigned(bytes[1]) << 8;
    if (v != 0) {
      node.value = double(v - 1) * valueStep + base;
      node.data = std::isfinite(node.value) ? '1' : '0';
      if (node.data == '0') node.value = 0;
    }
    return node;
  }
  // Other node sizes take their first 8 bytes as a little-endian double. The remaining bytes of a
  // 12-byte node are not used.
  uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = bits << 8 | bytes[k];
  std::memcpy(&node.value, &bits, 8);
  // A value that is not a finite number cannot be placed on a surface: it
  // is kept out like the no-data value.
  if (node.value == kGridNoData || !std::isfinite(node.value)) {
    node.data = '0';
    if (!std::isfinite(node.value)) node.value = 0;
  } else {
    node.data = '1';
  }
  return node;
}

bool GridStoreAccess::SetUp(ElevationGrid* grid) {
  // Free releases any earlier store first. Rows in memory are used when memoryMode_ is 1 or the
  // cell count is below the budget. Each row is a separate allocation, and if any allocation fails
  // the temporary file store is used instead.
  Free(grid);
  const GridStoreSizes policy = SizesFor(grid);
  int64_t columns = int64_t(grid->nx) + 1, nodes = grid->NodeCount();
  bool forced = grid->memoryMode_ == 1;
  if (forced || int64_t(grid->nx) * grid->ny < policy.memoryBudget) {
    bool ok = true;
    try {
      grid->rows_.reserve(std::size_t(grid->ny) + 1);
      for (int32_t row = 0; row <= grid->ny && ok; ++row) {
        GridNode* nodesOfRow = new (std::nothrow) GridNode[std::size_t(columns)];
        if (!nodesOfRow) ok = false;
        else grid->rows_.emplace_back(nodesOfRow);
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (ok) {
      grid->store_ = ElevationGrid::Store::Memory;
      if (grid->fill_) {
        GridNode blank;
        // With fill_ set, every node gets '1' in its `second` field.
        blank.second = '1';
        for (auto& row : grid->rows_) std::fill(row.get(), row.get() + columns, blank);
      }
      return true;
    }
    grid->rows_.clear();
    grid->rows_.shrink_to_fit();
  }

  grid->readCapacity_ = std::max<int64_t>(1, policy.readBlock);
  grid->writeCapacity_ = std::max<int64_t>(1, policy.writeWindow);
  // On allocation failure the read block is halved, and the write window with it, until the read
  // block would be 28000 nodes or fewer; then set-up fails. For example, 4,000,000 goes to
  // 2,000,000, then 1,000,000, and so on.
  while (!TryResize(grid->readBlock_, grid->readCapacity_)) {
    if (grid->readCapacity_ <= 28000) return false;
    grid->readCapacity_ /= 2;
    grid->writeCapacity_ = std::max<int64_t>(1, grid->writeCapacity_ / 2);
  }
  if (!TryResize(grid->writeWindow_, grid->writeCapacity_)) {
    Free(grid);
    return false;
  }
  // The file is created only after both buffers exist, so a failed allocation leaves no file
  // behind.
  grid->tempFile_ = CreateTempStoreFile(&grid->tempPath_);
  if (!grid->tempFile_) {
    Free(grid);
    return false;
  }
  grid->store_ = ElevationGrid::Store::TempFile;
  grid->readCount_ = grid->writeCount_ = 0;
  grid->writeActive_ = false;
  if (grid->fill_) {
    GridNode blank;
    blank.second = '1';
    std::vector<GridNode>& chunk = grid->writeWindow_;
    std::fill(chunk.begin(), chunk.end(), blank);
    // With fill_ set, the marked window is written across the whole file in window-sized steps: 10
    // nodes with capacity 4 are written at 0, 4 and 8, with counts 4, 4 and 2.
    for (int64_t start = 0; start < nodes; start += grid->writeCapacity_) {
      if (!WriteNodes(grid->tempFile_, start, std::min(grid->writeCapacity_, nodes - start),
                      chunk.data())) {
        Free(grid);
        return false;
      }
    }
  }
  return true;
}

bool GridStoreAccess::Ensure(ElevationGrid* grid) {
  // The store is set up lazily, on the first read or write of a node.
  return grid->store_ != ElevationGrid::Store::None || SetUp(grid);
}

bool GridStoreAccess::SetUpInPlace(ElevationGrid* grid, const std::string& file,
                                   int64_t dataOffset, int nodeSize, double base,
                                   double valueStep) {
  Free(grid);
  // Only the window buffer is allocated; the file is read later, window by window. On allocation
  // failure the window halves, down to 1 node.
  grid->inPlaceCapacity_ = std::max<int64_t>(1, SizesFor(grid).inPlaceWindow);
  while (!TryResize(grid->inPlace_, grid->inPlaceCapacity_)) {
    if (grid->inPlaceCapacity_ == 1) return false;
    grid->inPlaceCapacity_ /= 2;
  }
  grid->sourcePath_ = file;
  grid->dataOffset_ = dataOffset;
  grid->nodeSize_ = nodeSize;
  grid->base_ = base;
  grid->valueStep_ = valueStep;
  // A count of 0 makes the window empty, so the first Get loads it.
  grid->inPlaceCount_ = 0;
  grid->store_ = ElevationGrid::Store::InPlace;
  return true;
}

void GridStoreAccess::Free(ElevationGrid* grid) {
  grid->rows_.clear();
  grid->rows_.shrink_to_fit();
  if (grid->tempFile_) {
    std::fclose(grid->tempFile_);
    grid->tempFile_ = nullptr;
    // The temporary store file is deleted as well as closed. After Free, store_ is None, so the
    // next Ensure sets the store up again.
    std::remove(platform::NativePath(grid->tempPath_.c_str()).c_str());
    grid->tempPath_.clear();
  }
  grid->readBlock_ = {};
  grid->writeWindow_ = {};
  grid->readCount_ = grid->writeCount_ = 0;
  grid->writeActive_ = false;
  grid->inPlace_ = {};
  grid->inPlaceCount_ = 0;
  grid->store_ = ElevationGrid::Store::None;
}

GridNode GridStoreAccess::Get(ElevationGrid* grid, int64_t index) {
  if (index < 0) return BlankNode();
  if (!Ensure(grid)) return BlankNode();
  int64_t columns = int64_t(grid->nx) + 1;
  switch (grid->store_) {
    case ElevationGrid::Store::InPlace: {
      if (index >= grid->NodeCount()) return BlankNode();
      // A node inside the current window is served from its decoded copy.
      if (index >= grid->inPlaceStart_ && index < grid->inPlaceStart_ + grid->inPlaceCount_)
        return grid->inPlace_[std::size_t(index - grid->inPlaceStart_)];
      // A miss reloads the window starting a quarter of its capacity before the index, so nearby
      // earlier nodes hit too. With capacity 1000, index 5000 loads 4750..5749.
      int64_t start = std::max<int64_t>(0, index - grid->inPlaceCapacity_ / 4);
      int64_t count = std::min(grid->inPlaceCapacity_, grid->NodeCount() - start);
      grid->inPlaceStart_ = start;
      grid->inPlaceCount_ = 0;
      // Reopened for each window so that nothing holds the file between reads.
      std::FILE* file = platform::OpenFile(grid->sourcePath_.c_str(), "rb");
      std::vector<unsigned char> bytes(std::size_t(count * grid->nodeSize_));
      std::size_t got = 0;
      if (file) {
        if (Seek(file, grid->dataOffset_ + start * grid->nodeSize_))
          got = std::fread(bytes.data(), std::size_t(grid->nodeSize_), std::size_t(count), file);
        std::fclose(file);
      }
      // Only the nodes actually read are decoded. An index beyond a short read returns a blank
      // node.
      for (std::size_t k = 0; k < got; ++k)
        grid->inPlace_[k] = DecodeValue(bytes.data() + k * std::size_t(grid->nodeSize_),
                                        grid->nodeSize_, grid->base_, grid->valueStep_);
      grid->inPlaceCount_ = int64_t(got);
      if (index - start < int64_t(got)) return grid->inPlace_[std::size_t(index - start)];
      return BlankNode();
    }
    case ElevationGrid::Store::Memory: {
      // For example, nx = 3 gives 4 columns, so index 9 is row 2, column 1.
      int64_t row = index / columns;
      if (row > grid->ny) {
        ZnConsolePrint("Internal Error: Invalid row range: %d,%d\n", int(row), int(index));
        return BlankNode();
      }
      return grid->rows_[std::size_t(row)][std::size_t(index % columns)];
    }
    case ElevationGrid::Store::TempFile:
      break;
    case ElevationGrid::Store::None:
      return BlankNode();
  }

  // `lookups` counts accesses to the temporary file store and `misses` counts window reloads;
  // together they decide the conversion below.
  ++grid->lookups;
  // The read block is checked first. Set updates the read block together with the write window, so
  // both hold the same node.
  if (index >= grid->readStart_ && index < grid->readStart_ + grid->readCount_)
    return grid->readBlock_[std::size_t(index - grid->readStart_)];
  if (grid->writeActive_ && index >= grid->writeStart_ &&
      index < grid->writeStart_ + grid->writeCount_)
    return grid->writeWindow_[std::size_t(index - grid->writeStart_)];
  if (index >= grid->NodeCount()) return BlankNode();

  if (!grid->conversionTried_) {
    if (grid->misses > 0 && grid->misses % 1000 == 0)
      std::printf("Cache %d miss %d %f\n", int(grid->lookups), int(grid->misses),
                  double(grid->lookups) / double(grid->misses));
    // There is one conversion attempt per grid, made after 500000 lookups once readCapacity_ ×
    // misses / lookups exceeds 20. With a capacity of 1000 and 1,000,000 lookups, that needs 21000
    // misses.
    if (grid->lookups > 500000 && grid->readCapacity_ * grid->misses / grid->lookups > 20) {
      grid->conversionTried_ = true;
      // The copy is asked for with memory mode 1. If it lands in memory, its rows replace the
      // temporary file. Otherwise the copy is released and the file store carries on.
      ElevationGrid* copy = CopyGrid(grid, 1);
      if (copy && copy->store_ == ElevationGrid::Store::Memory) {
        std::printf("Converting grid to all-in-memory to improve performance\n");
        Free(grid);
        grid->rows_ = std::move(copy->rows_);
        grid->store_ = ElevationGrid::Store::Memory;
        ReleaseGrid(copy);
        return grid->rows_[std::size_t(index / columns)][std::size_t(index % columns)];
      }
      ReleaseGrid(copy);
    }
  }
  ++grid->misses;
  // Like the in-place window, the read block starts a quarter of its capacity before the index,
  // but not below 0.
  int64_t start = index - grid->readCapacity_ / 4;
  if (start < 1) start = 0;
  int64_t count = std::min(grid->readCapacity_, grid->NodeCount() - start);
  // Nodes past the end of the file come back blank.
  ReadNodes(grid->tempFile_, start, count, grid->readBlock_.data());
  grid->readStart_ = start;
  grid->readCount_ = count;
  // The write window is not on the file yet: its nodes are the current ones.
  if (grid->writeActive_) {
    int64_t from = std::max(start, grid->writeStart_);
    int64_t to = std::min(start + count, grid->writeStart_ + grid->writeCount_);
    for (int64_t k = from; k < to; ++k)
      grid->readBlock_[std::size_t(k - start)] = grid->writeWindow_[std::size_t(k - grid->writeStart_)];
  }
  return grid->readBlock_[std::size_t(index - start)];
}

void GridStoreAccess::Set(ElevationGrid* grid, int64_t index, const GridNode& node) {
  // Indexes out of range are ignored.
  if (index < 0 || index >= grid->NodeCount()) return;
  if (grid->store_ == ElevationGrid::Store::InPlace) {
    // The grid file is only read: its nodes move into a store of their own.
    std::string file = grid->sourcePath_;
    // The location and scale are kept in locals, because the store is rebuilt below.
    int64_t offset = grid->dataOffset_;
    int nodeSize = grid->nodeSize_;
    double base = grid->base_, valueStep = grid->valueStep_;
    Free(grid);
    // SetUp chooses memory rows or a temporary file, so the store is no longer in-place. The
    // recursive Set calls below therefore write into the new store.
    if (!SetUp(grid)) return;
    std::FILE* stream = platform::OpenFile(file.c_str(), "rb");
    if (stream && Seek(stream, offset)) {
      std::vector<unsigned char> bytes(std::size_t(nodeSize) * 100);
      for (int64_t i = 0; i < grid->NodeCount(); i += 100) {
        std::size_t want = std::size_t(std::min<int64_t>(100, grid->NodeCount() - i));
        std::size_t got = std::fread(bytes.data(), std::size_t(nodeSize), want, stream);
        for (std::size_t k = 0; k < got; ++k)
          Set(grid, i + int64_t(k), DecodeValue(bytes.data() + k * std::size_t(nodeSize), nodeSize, base, valueStep));
        // A short read ends the copy, and the rest keeps what SetUp gave it.
        if (got < want) break;
      }
    }
    if (stream) std::fclose(stream);
  }
  if (!Ensure(grid)) return;
  int64_t columns = int64_t(grid->nx) + 1;
  if (grid->store_ == ElevationGrid::Store::Memory) {
    grid->rows_[std::size_t(index / columns)][std::size_t(index % columns)] = node;
    return;
  }

  ++grid->lookups;
  // The read block is updated too, so a later Get sees the new node.
  if (index >= grid->readStart_ && index < grid->readStart_ + grid->readCount_)
    grid->readBlock_[std::size_t(index - grid->readStart_)] = node;
  auto store = [&] {
    int64_t at = index - grid->writeStart_;
    // Nodes between the current end of the window and the target become blank, so the window stays
    // one unbroken run. With writeCount_ 3 and at 6, nodes 3, 4 and 5 are blanked.
    for (int64_t k = grid->writeCount_; k < at; ++k) grid->writeWindow_[std::size_t(k)] = BlankNode();
    grid->writeWindow_[std::size_t(at)] = node;
    grid->writeCount_ = std::max(grid->writeCount_, at + 1);
  };
  // A target inside the active window's capacity is stored without touching the file.
  if (grid->writeActive_ && index >= grid->writeStart_ &&
      index < grid->writeStart_ + grid->writeCapacity_) {
    store();
    return;
  }
  if (grid->writeActive_) {
    // The old window is flushed before it moves.
    WriteNodes(grid->tempFile_, grid->writeStart_, grid->writeCount_, grid->writeWindow_.data());
    ++grid->misses;
  }
  int64_t capacity = grid->writeCapacity_;
  int64_t start = index - capacity / 4;
  int64_t readEnd = grid->readStart_ + grid->readCount_;
  // If the index falls within the last `capacity` nodes of the read block, the window is aligned
  // to end where the read block ends, so it can be copied from it. With the read block at 0..3999,
  // capacity 1000 and index 3500, the window covers 3000..3999.
  if (grid->readCount_ > 0 && index < readEnd && index >= readEnd - capacity)
    start = readEnd - capacity;
  start = std::max<int64_t>(0, start);
  int64_t count = std::min(capacity, grid->NodeCount() - start);
  grid->writeStart_ = start;
  grid->writeActive_ = true;
  // A window lying wholly inside the read block is copied from it instead of read from the file.
  if (grid->readCount_ > 0 && start >= grid->readStart_ && start + count <= readEnd) {
    std::copy_n(grid->readBlock_.begin() + (start - grid->readStart_), count,
                grid->writeWindow_.begin());
    grid->writeCount_ = count;
  } else {
    // Only what the file holds is filled; nodes past its end stay unfilled
    // so that a flush never writes blanks over nodes it did not read.
    grid->writeCount_ = ReadNodes(grid->tempFile_, start, count, grid->writeWindow_.data());
  }
  store();
}
