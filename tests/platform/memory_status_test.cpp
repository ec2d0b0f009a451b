#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The figures the grid stores size themselves by: a machine running this
// test has memory, and its parts must add up.
TEST(MemoryStatus, PhysicalMemoryIsConsistent) {
  platform::PhysicalMemory memory = platform::GetPhysicalMemory();
  EXPECT_GT(memory.totalBytes, 0u);
  EXPECT_GT(memory.availableBytes, 0u);
  EXPECT_LE(memory.availableBytes, memory.totalBytes);
  EXPECT_GE(memory.loadPercent, 0);
  EXPECT_LE(memory.loadPercent, 100);
  // The process holds address space, so less than the whole of it is free
  // (2^47 bytes is what a 64-bit process has without a limit).
  std::uint64_t free = platform::GetFreeMemoryBytes();
  EXPECT_GT(free, 0u);
  EXPECT_LT(free, std::uint64_t(1) << 47);
}

}  // namespace
