// How much memory the process can still take, for loaders that stop before
// the system refuses them.
#pragma once

#include <cstdint>

namespace platform {

// The address space still available to the process plus what it once held
// and gave back (its peak working set less its current one), in bytes.
std::uint64_t GetFreeMemoryBytes();

}  // namespace platform
