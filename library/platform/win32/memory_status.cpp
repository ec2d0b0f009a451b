/*
 * Reports memory figures from GlobalMemoryStatusEx, giving 0 or an empty PhysicalMemory when the
 * query fails.
 */
#include "platform/win32/windows_api.h"

#include <psapi.h>

#include "platform/memory_status.h"

namespace platform {

std::uint64_t GetFreeMemoryBytes() {
  ::MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // Starts from the available virtual address space, then adds the amount by which the peak
  // working set exceeds the current one. A 300 MB peak against 200 MB now adds 100 MB.
  std::uint64_t available = ::GlobalMemoryStatusEx(&status) ? status.ullAvailVirtual : 0;
  ::PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters) &&
      counters.PeakWorkingSetSize > counters.WorkingSetSize)
    available += counters.PeakWorkingSetSize - counters.WorkingSetSize;
  return available;
}

PhysicalMemory GetPhysicalMemory() {
  ::MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // A total of zero is treated as a failed query.
  if (!::GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return PhysicalMemory{};
  PhysicalMemory memory;
  memory.totalBytes = status.ullTotalPhys;
  memory.availableBytes = status.ullAvailPhys;
  memory.loadPercent = int(status.dwMemoryLoad);
  return memory;
}

}  // namespace platform
