#include "tin/zn_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(ZnAllocator, RowGeometry) {
  // n = 0x4ff00 / s slots; the bitmap takes the front of the row.
  for (std::size_t size : {8u, 24u, 56u, 120u, 1000u}) {
    AllocatorRow row(size);
    std::size_t slots = AllocatorRow::kRowBytes / size;
    std::size_t words = slots / 16 + 1;
    EXPECT_LE(std::size_t(row.CountUsable()), slots - (2 * words) / size);
    EXPECT_GE(std::size_t(row.CountUsable()), slots - (2 * words) / size - 2) << size;
    EXPECT_LE(row.GetElements() + row.CountUsable() * size,
              reinterpret_cast<const char*>(row.GetElements()) - 0 + AllocatorRow::kRowBytes);
  }
}

TEST(ZnAllocator, HandsOutDistinctAlignedElementsAndReusesFreedOnes) {
  ZnAllocator pool(40);
  std::vector<void*> taken;
  // Four full rows, so that no row has never-used slots left.
  const int count = 4 * AllocatorRow(40).CountUsable();
  for (int i = 0; i < count; ++i) {
    void* p = pool.Allocate();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, 0xab, 40);  // the whole element is ours (ASan would see overruns)
    taken.push_back(p);
  }
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
  int rows = pool.CountRows();
  EXPECT_EQ(rows, 4);
  // Free every third element; as many allocations take exactly those back.
  std::set<void*> freed;
  for (std::size_t i = 0; i < taken.size(); i += 3) {
    pool.Free(taken[i]);
    freed.insert(taken[i]);
  }
  pool.Free(taken[0]);  // a second free changes nothing
  std::set<void*> again;
  for (std::size_t i = 0; i < freed.size(); ++i) again.insert(pool.Allocate());
  EXPECT_EQ(again, freed);
  EXPECT_EQ(pool.CountRows(), rows);
}

TEST(ZnAllocator, FrozenPoolIgnoresFreesAndLimitStopsGrowth) {
  ZnAllocator pool(64);
  pool.SetRowLimit(1);
  std::vector<void*> taken;
  while (void* p = pool.Allocate()) taken.push_back(p);
  EXPECT_EQ(int(taken.size()), AllocatorRow(64).CountUsable());
  EXPECT_EQ(pool.Allocate(), nullptr);
  pool.Freeze(true);
  pool.Free(taken[5]);
  EXPECT_EQ(pool.Allocate(), nullptr);
  pool.Freeze(false);
  pool.Free(taken[5]);
  int stranger = 0;
  pool.Free(&stranger);  // not the pool's: ignored
  EXPECT_EQ(pool.Allocate(), taken[5]);
  EXPECT_EQ(pool.Allocate(), nullptr);
}

}  // namespace
