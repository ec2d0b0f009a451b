// How much memory the process can still take, for loaders that stop before
// the system refuses them, and how much the machine has, for stores that
// size their buffers to it.
#pragma once

#include <cstdint>

namespace platform {

// The address space still available to the process plus what it once held
// and gave back (its peak working set less its current one), in bytes.
std::uint64_t GetFreeMemoryBytes();

// The machine's physical memory. All zero when the system does not say.
struct PhysicalMemory {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;  // what new allocations can take without paging
  int loadPercent = 0;               // share of the memory in use, 0..100
};
PhysicalMemory GetPhysicalMemory();

}  // namespace platform
