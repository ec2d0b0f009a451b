// A shape's edge list keeps up to four references in itself and moves to
// the heap beyond: across that border it must read as a ZnListLong does.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "containers/zn_list_long.h"
#include "tin/shape_edge_list.h"

namespace {

// Each step is applied to both lists. i and j are the slot arguments for Remove and Swap, and they
// are unused by the other operations.
enum Op { kAdd, kAddToFree, kRemove, kSwap, kClear };
struct Step {
  Op op;
  int i = 0, j = 0;
};

// After every step the two lists must agree on count, items, Get, Next and Prev for out-of-range
// slots as well as real ones, and Find for every value added so far. Case three crosses the four
// inline slots with eleven adds, and the last case removes and swaps slot 0.
TEST(ShapeEdgeList, ReadsAsAZnListLongAcrossItsInlineSlots) {
  const std::vector<std::vector<Step>> cases = {
      {{kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}, {kRemove, 2}, {kAddToFree}, {kAddToFree}, {kAdd}, {kSwap, 1, 5}},
      {{kAdd}, {kAdd}, {kAdd}, {kAdd}, {kRemove, 4}, {kRemove, 3}, {kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}, {kAdd}, {kAdd}, {kClear}, {kAdd}, {kSwap, 1, 2}, {kAdd}},
      {{kAdd}, {kRemove, 1}, {kRemove, 0}, {kSwap, 0, 1}, {kAddToFree}, {kSwap, 1, 1}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    ShapeEdgeList list;
    ZnListLong reference;
    int32_t value = 0;
    for (const Step& step : cases[c]) {
      switch (step.op) {
        case kAdd:
          // Signed references, as a face holds them.
          ++value;
          // Odd values are stored positive and even ones negative (1, -2, 3, ...), so sign
          // handling is compared as well.
          EXPECT_EQ(list.Add(value % 2 ? value : -value), reference.Add(value % 2 ? value : -value));
          break;
        case kAddToFree:
          ++value;
          EXPECT_EQ(list.AddToFreeSlot(value), reference.AddToFreeSlot(value));
          break;
        case kRemove:
          list.Remove(step.i);
          reference.Remove(step.i);
          break;
        case kSwap:
          list.Swap(step.i, step.j);
          reference.Swap(step.i, step.j);
          break;
        case kClear:
          list.Clear();
          reference.Clear();
          break;
      }
      ASSERT_EQ(list.GetCount(), reference.GetCount()) << "case " << c;
      EXPECT_EQ(list.CountItems(), reference.CountItems()) << "case " << c;
      for (int slot : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 12, INT_MAX}) {
        EXPECT_EQ(list.Get(slot), reference.Get(slot)) << "case " << c << " slot " << slot;
        EXPECT_EQ(list.Next(slot), reference.Next(slot)) << "case " << c << " slot " << slot;
        EXPECT_EQ(list.Prev(slot), reference.Prev(slot)) << "case " << c << " slot " << slot;
      }
      // The range runs from -value-1 to value+1 because even values are stored negated, so both
      // signs and one missing value beyond each end get searched.
      for (int32_t v = -value - 1; v <= value + 1; ++v)
        EXPECT_EQ(list.Find(v), reference.Find(v)) << "case " << c << " value " << v;
    }
  }
}

// Four references stay inline and take no heap storage; the fifth moves the list to the heap, and
// the earlier values must still read back.
TEST(ShapeEdgeList, FourReferencesNeedNoHeapBlock) {
  ShapeEdgeList list;
  for (int32_t v = 1; v <= 4; ++v) list.Add(v);
  EXPECT_EQ(list.StorageSize(), 0u);
  list.Add(5);
  EXPECT_GT(list.StorageSize(), 0u);
  EXPECT_EQ(list.Get(1), 1);
  EXPECT_EQ(list.Get(5), 5);
}

}  // namespace
