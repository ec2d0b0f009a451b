#include "platform/memory_status.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The "Name:  N kB" lines of a /proc file, in bytes (0 when absent), read
// in one pass: loaders ask often, and each open and read of the file costs.
template <std::size_t N>
void ProcFieldBytes(const char* file, const char* const (&names)[N], std::uint64_t (&bytes)[N]) {
  for (std::uint64_t& b : bytes) b = 0;
  std::FILE* f = std::fopen(file, "r");
  if (!f) return;
  char line[256];
  std::size_t found = 0;
  while (found < N && std::fgets(line, sizeof line, f)) {
    for (std::size_t k = 0; k < N; ++k) {
      std::size_t length = std::strlen(names[k]);
      unsigned long long kb = 0;
      if (std::strncmp(line, names[k], length) == 0 && line[length] == ':' &&
          std::sscanf(line + length + 1, "%llu", &kb) == 1) {
        bytes[k] = std::uint64_t(kb) * 1024;
        ++found;
        break;
      }
    }
  }
  std::fclose(f);
}

}  // namespace

PhysicalMemory GetPhysicalMemory() {
  static const char* const names[] = {"MemTotal", "MemAvailable"};
  std::uint64_t bytes[2];
  ProcFieldBytes("/proc/meminfo", names, bytes);
  PhysicalMemory memory;
  memory.totalBytes = bytes[0];
  memory.availableBytes = bytes[1];
  if (memory.totalBytes == 0) return PhysicalMemory{};
  if (memory.availableBytes > memory.totalBytes) memory.availableBytes = memory.totalBytes;
  memory.loadPercent = int(100 - memory.availableBytes * 100 / memory.totalBytes);
  return memory;
}

std::uint64_t GetFreeMemoryBytes() {
  // Without an address-space limit a 64-bit process has about 128 TiB.
  std::uint64_t space = std::uint64_t(1) << 47;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    space = std::uint64_t(limit.rlim_cur);
  static const char* const names[] = {"VmSize", "VmHWM", "VmRSS"};
  std::uint64_t bytes[3];
  ProcFieldBytes("/proc/self/status", names, bytes);
  std::uint64_t used = bytes[0], peak = bytes[1], current = bytes[2];
  std::uint64_t available = space > used ? space - used : 0;
  return available + (peak > current ? peak - current : 0);
}

}  // namespace platform
