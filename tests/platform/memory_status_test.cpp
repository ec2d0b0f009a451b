#include "platform/memory_status.h"

#include <gtest/gtest.h>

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
  EXPECT_GT(platform::GetFreeMemoryBytes(), 0u);
}

}  // namespace
