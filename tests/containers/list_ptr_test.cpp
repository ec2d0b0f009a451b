/*
 * Checks ZnListPtr, a slot list of pointers with a lookup map from pointer to slot. Find returns
 * the lowest slot that holds a pointer and follows removals. Out-of-range slot numbers act as
 * nothing. Insert shifts later pointers up a slot. Unmap and Reindex take one pointer out of the
 * map and put it back. A seeded random run checks after each step that a map lookup matches
 * Find(pointer, true), the linear walk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "containers/zn_list_ptr.h"

namespace {

// Distinct addresses to store.
struct Pointers {
  // Sixteen ints whose addresses serve as distinct pointers. The tests use indices 0 to 10 only.
  int cells[16] = {};
  // The index is not checked, so callers must stay inside 0..15.
  void* operator[](int i) { return &cells[i]; }
};

TEST(ZnListPtr, FindGivesTheLowestSlotAndFollowsRemoval) {
  Pointers p;
  ZnListPtr list;
  list.Add(p[0]);
  list.Add(p[1]);  // slot 2
  list.Add(p[2]);
  list.Add(p[3]);
  list.Add(p[1]);  // slot 5
  EXPECT_EQ(list.Find(p[1]), 2);
  list.Remove(2);
  EXPECT_EQ(list.Find(p[1]), 5);
  list.Remove(5);
  EXPECT_EQ(list.Find(p[1]), 0);
  EXPECT_EQ(list.Find(nullptr), 0);
  EXPECT_EQ(list.AddToFreeSlot(p[4]), 2);
  EXPECT_EQ(list.Find(p[4]), 2);
}

TEST(ZnListPtr, ExtremeSlotNumbersReadAsNothing) {
  Pointers p;
  ZnListPtr list;
  for (int i = 0; i < 4; ++i) list.Add(p[i]);
  for (int slot : {INT32_MAX, INT32_MIN, 5, -1}) {
    EXPECT_EQ(list.Next(slot), 0) << slot;
    EXPECT_EQ(list.Prev(slot), 0) << slot;
    EXPECT_EQ(list.Get(slot), nullptr) << slot;
    // Remove and Swap with such slots must change nothing, which the count and Find after the loop
    // confirm.
    list.Remove(slot);
    list.Swap(slot, 1);
  }
  EXPECT_EQ(list.CountItems(), 4);
  EXPECT_EQ(list.Find(p[0]), 1);
}

TEST(ZnListPtr, InsertMovesThePointerDownAndTheOthersUp) {
  Pointers p;
  ZnListPtr list;
  for (int i = 0; i < 4; ++i) list.Add(p[i]);
  EXPECT_EQ(list.Insert(2, p[9]), 2);
  for (int slot = 1; slot <= 5; ++slot) {
    // After Insert(2, p9), slot 2 holds p9 and each old pointer from slot 2 on moves one up: slot
    // 3 holds p[1] and slot 5 holds p[3].
    void* expected = slot == 1 ? p[0] : slot == 2 ? p[9] : p[slot - 2];
    EXPECT_EQ(list.Get(slot), expected) << slot;
    EXPECT_EQ(list.Find(expected), slot) << slot;
  }
  EXPECT_EQ(list.Insert(99, p[10]), 6);  // past the end: stays last
}

TEST(ZnListPtr, UnmapAndReindexRebuildTheEntry) {
  Pointers p;
  ZnListPtr list;
  list.Add(p[0]);
  list.Add(p[0]);
  // The map entry for p0 names slot 1, the lowest, so asking to unmap it at slot 2 fails.
  EXPECT_FALSE(list.Unmap(2, p[0]));  // names slot 1
  EXPECT_TRUE(list.Unmap(1, p[0]));
  EXPECT_EQ(list.Find(p[0]), 0);
  // With the map entry gone, a plain Find misses p0, but Find(p0, true) walks the slots and still
  // finds it at slot 1.
  EXPECT_EQ(list.Find(p[0], true), 1);
  list.Reindex(p[0]);
  EXPECT_EQ(list.Find(p[0]), 1);
  list.Clear();
  EXPECT_EQ(list.Find(p[0]), 0);
  EXPECT_EQ(list.GetCount(), 0);
}

// After any sequence of changes the map agrees with a walk of the slots.
TEST(ZnListPtr, MapAgreesWithALinearWalk) {
  Pointers p;
  ZnListPtr list;
  std::mt19937 random(7);
  // The fixed seed makes every run take the same 5000 steps. The random slot numbers include 0 and
  // count+1, so the out-of-range paths of Remove, Swap and Insert are exercised too.
  for (int step = 0; step < 5000; ++step) {
    int count = list.GetCount();
    void* pointer = p[int(random() % 6)];
    switch (random() % 6) {
      case 0:
      case 1:
        list.Add(pointer);
        break;
      case 2:
        list.AddToFreeSlot(pointer);
        break;
      case 3:
        // Slot 0 is passed when the list is empty, so Remove then has nothing to do.
        list.Remove(count ? int(random() % count) + 1 : 0);
        break;
      case 4:
        list.Swap(int(random() % (count + 1)), int(random() % (count + 1)));
        break;
      case 5:
        list.Insert(int(random() % (count + 1)) + 1, pointer);
        break;
    }
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(list.Find(p[i]), list.Find(p[i], true)) << "step " << step << " pointer " << i;
  }
}

}  // namespace
