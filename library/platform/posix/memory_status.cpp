#include "platform/memory_status.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// A "Name:  N kB" line of a /proc file, in bytes; 0 when absent.
std::uint64_t ProcFieldBytes(const char* file, const char* name) {
  std::FILE* f = std::fopen(file, "r");
  if (!f) return 0;
  char line[256];
  std::uint64_t bytes = 0;
  std::size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    if (std::strncmp(line, name, length) == 0 && line[length] == ':' &&
        std::sscanf(line + length + 1, "%llu", &kb) == 1) {
      bytes = std::uint64_t(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

}  // namespace

PhysicalMemory GetPhysicalMemory() {
  PhysicalMemory memory;
  memory.totalBytes = ProcFieldBytes("/proc/meminfo", "MemTotal");
  memory.availableBytes = ProcFieldBytes("/proc/meminfo", "MemAvailable");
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
  std::uint64_t used = ProcFieldBytes("/proc/self/status", "VmSize");
  std::uint64_t available = space > used ? space - used : 0;
  std::uint64_t peak = ProcFieldBytes("/proc/self/status", "VmHWM"), current = ProcFieldBytes("/proc/self/status", "VmRSS");
  return available + (peak > current ? peak - current : 0);
}

}  // namespace platform
