// The behaviour every slot list of 32-bit values shares, and the growth and
// ring rules of the simple ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "containers/zn_list_fixed_grow_long.h"
#include "containers/zn_list_long.h"
#include "containers/zn_list_long_ex.h"
#include "containers/zn_set_long_ex.h"

namespace {

template <typename List>
class SlotLists : public ::testing::Test {
 protected:
  // Slots 1..n hold 10, 20, ... so that slot numbers and values differ.
  void Fill(int n) {
    // Asserts that each Add appends, returning slot i for the i-th value.
    for (int i = 1; i <= n; ++i) ASSERT_EQ(list.Add(10 * i), i);
  }
  List list;
};

using Lists = ::testing::Types<ZnListLong, ZnQueueLong, ZnListFixedGrowLong, ZnListLongEx,
                               StlListLongEx, ZnSetLongEx, StlSetLongEx>;
// Every test below runs on each of the seven list and set types, so they share the slot rules
// shown here.
TYPED_TEST_SUITE(SlotLists, Lists);

TYPED_TEST(SlotLists, HolesKeepSlotNumbersAndAreSkipped) {
  // Removing a middle slot keeps the count at 12 and leaves a hole that Get reads as 0.
  this->Fill(12);  // crosses the inline part of ZnListFixedGrowLong
  auto& list = this->list;
  list.Remove(5);
  EXPECT_EQ(list.GetCount(), 12);
  EXPECT_EQ(list.Get(5), 0);
  EXPECT_EQ(list.Get(6), 60);
  EXPECT_EQ(list.Next(4), 6);
  EXPECT_EQ(list.Prev(6), 4);
  EXPECT_EQ(list.CountItems(), 11);
  // Removing the last slot lowers the count from 12 to 11.
  list.Remove(12);
  EXPECT_EQ(list.GetCount(), 11);
  EXPECT_EQ(list.Prev(11), 10);
  // Prev of count+1 gives 0 rather than the last slot, and Next(0) starts a walk at slot 1.
  EXPECT_EQ(list.Prev(list.GetCount() + 1), 0);
  EXPECT_EQ(list.Prev(1), 0);
  EXPECT_EQ(list.Next(0), 1);
  EXPECT_EQ(list.Next(-1), 0);
  EXPECT_EQ(list.Next(11), 0);
  EXPECT_EQ(list.Find(90), 9);
  EXPECT_EQ(list.Find(50), 0);
  EXPECT_EQ(list.Find(0), 0);  // holes are never found
  // AddToFreeSlot takes hole 5 first. Once no hole is left it appends at 12.
  EXPECT_EQ(list.AddToFreeSlot(55), 5);
  EXPECT_EQ(list.AddToFreeSlot(120), 12);  // no hole left: appended
  EXPECT_EQ(list.CountItems(), 12);
}

TYPED_TEST(SlotLists, OutOfRangeSlotsAreIgnored) {
  this->Fill(10);
  auto& list = this->list;
  for (int slot : {-1, 0, 11, 1 << 30, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(list.Get(slot), 0) << slot;
    EXPECT_EQ(list.Prev(slot), 0) << slot;
    // Next(0) is skipped because 0 starts a walk and returns the first slot.
    if (slot != 0) EXPECT_EQ(list.Next(slot), 0) << slot;
    list.Remove(slot);
    list.Swap(slot, 1);
    list.Swap(1, slot);
  }
  EXPECT_EQ(list.Get(1), 10);
  EXPECT_EQ(list.CountItems(), 10);
  list.Swap(2, 9);
  EXPECT_EQ(list.Get(2), 90);
  EXPECT_EQ(list.Get(9), 20);
  EXPECT_EQ(list.Find(90), 2);
  EXPECT_EQ(list.Find(20), 9);
}

// Removing slot 10 drops the count by one only, to 9. Hole 9 stays, so the next Add lands at 10
// and slot 9 still reads 0.
TYPED_TEST(SlotLists, RemovingTheLastSlotLowersCountByOne) {
  this->Fill(10);
  auto& list = this->list;
  list.Remove(9);
  list.Remove(10);
  EXPECT_EQ(list.GetCount(), 9);  // slot 9 stays, as a hole
  EXPECT_EQ(list.Next(0), 1);
  EXPECT_EQ(list.Add(7), 10);
  EXPECT_EQ(list.Get(9), 0);
}

TYPED_TEST(SlotLists, ClearEmptiesButStaysUsable) {
  this->Fill(10);
  auto& list = this->list;
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.CountItems(), 0);
  EXPECT_EQ(list.Next(0), 0);
  EXPECT_EQ(list.Get(1), 0);
  EXPECT_EQ(list.Find(10), 0);
  EXPECT_EQ(list.Add(33), 1);
  EXPECT_EQ(list.Find(33), 1);
}

TEST(ZnListLong, GrowsByHalfAndAtLeastThree) {
  ZnListLong list(0);
  std::vector<int> capacities;
  for (int i = 1; i <= 27; ++i) {
    list.Add(i);
    // Records each distinct capacity once, in order.
    if (capacities.empty() || capacities.back() != list.GetCapacity())
      capacities.push_back(list.GetCapacity());
  }
  // Each growth adds half the capacity, but at least 3: 0 goes to 3, 6 and 9 (half is below 3),
  // then 9+4=13, 13+6=19, 19+9=28.
  EXPECT_EQ(capacities, (std::vector<int>{3, 6, 9, 13, 19, 28}));
  // Four bytes per value: 28 slots take 112 bytes.
  EXPECT_EQ(list.StorageSize(), 28u * 4);
  ZnListLong negative(-5);
  // A negative capacity hint still gives a usable list.
  EXPECT_EQ(negative.Add(1), 1);
}

TEST(ZnQueueLong, ClearResetsTheHead) {
  ZnQueueLong queue;
  queue.Add(1);
  queue.SetHead(1);
  queue.Clear();
  EXPECT_EQ(queue.GetHead(), 0);
}

TEST(ZnStackLong, KeepsTheNewestValuesUpToItsLimit) {
  // Limit 3: once full, each Add drops the oldest value, so slot 1 always holds the oldest of the
  // newest three.
  ZnStackLong stack(3);
  EXPECT_EQ(stack.Add(1), 1);
  EXPECT_EQ(stack.GetCount(), 1);
  stack.Add(2);
  stack.Add(3);
  stack.Add(4);
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.Get(1), 2);
  EXPECT_EQ(stack.Get(2), 3);
  EXPECT_EQ(stack.Get(3), 4);
  EXPECT_EQ(stack.GetCapacity(), 3);
  stack.Add(5);
  stack.Add(6);
  // After 1..6 with limit 3, only 4, 5 and 6 remain, oldest first.
  EXPECT_EQ((std::vector<int>{stack.Get(1), stack.Get(2), stack.Get(3)}),
            (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(stack.Find(5), 2);
  // Removing slot 3 takes out the newest, so the next Add refills slot 3.
  stack.Remove(3);  // the newest leaves the ring
  EXPECT_EQ(stack.GetCount(), 2);
  stack.Add(7);
  EXPECT_EQ(stack.Get(3), 7);
}

TEST(ZnStackLong, ExtremeSlotNumbersReadAsNothing) {
  ZnStackLong stack(3);
  for (int v : {1, 2, 3, 4}) stack.Add(v);
  for (int slot : {INT32_MAX, INT32_MIN, 4, -1}) {
    EXPECT_EQ(stack.Next(slot), 0) << slot;
    EXPECT_EQ(stack.Prev(slot), 0) << slot;
    EXPECT_EQ(stack.Get(slot), 0) << slot;
  }
  EXPECT_EQ(stack.Next(0), 1);
  // Slot 3 is the last of the three, so Prev(3) is 2.
  EXPECT_EQ(stack.Prev(3), 2);
}

TEST(ZnStackLong, GrowsWhileBelowItsLimit) {
  ZnStackLong stack(0);
  stack.SetLimit(6);
  for (int v = 1; v <= 8; ++v) stack.Add(v);
  // Capacity grows by 3 from 0 until it reaches the limit 6. Values 7 and 8 then push out 1 and 2,
  // so slot 1 holds 3.
  EXPECT_EQ(stack.GetCapacity(), 6);  // 0 -> 3 -> 6, then the ring turns
  EXPECT_EQ(stack.GetCount(), 6);
  EXPECT_EQ(stack.Get(1), 3);
  EXPECT_EQ(stack.Get(6), 8);
  stack.Clear();
  EXPECT_EQ(stack.Add(9), 1);
  EXPECT_EQ(stack.Get(1), 9);
}

TEST(ZnListFixedGrowLong, OverflowStartsAtTheNinthValue) {
  ZnListFixedGrowLong list;
  for (int v = 1; v <= 8; ++v) list.Add(v);
  EXPECT_FALSE(list.HasOverflow());
  // Eight values fit inline, so no storage is reported until the ninth value.
  EXPECT_EQ(list.StorageSize(), 0u);
  EXPECT_EQ(list.Add(9), 9);
  EXPECT_TRUE(list.HasOverflow());
  // The ninth value makes an overflow part of 8 values, 32 bytes.
  EXPECT_EQ(list.StorageSize(), 8u * 4);
  list.Remove(3);
  list.Remove(10);  // beyond the count: ignored
  // Slot 9 is below the count of 10 here, so removing it leaves a hole in the overflow part.
  list.Add(10);
  list.Remove(9);
  // The inline hole is filled before the overflow's.
  EXPECT_EQ(list.AddToFreeSlot(30), 3);
  EXPECT_EQ(list.AddToFreeSlot(90), 9);
  // Slot 2 is inline and slot 10 is in the overflow, so the swap crosses the two parts.
  list.Swap(2, 10);  // across the two parts
  EXPECT_EQ(list.Get(2), 10);
  EXPECT_EQ(list.Get(10), 2);
  list.Clear();
  EXPECT_EQ(list.Get(9), 0);
  EXPECT_EQ(list.Add(1), 1);
}

}  // namespace
