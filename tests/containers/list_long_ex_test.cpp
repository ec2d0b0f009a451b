/*
 * Checks ZnListLongEx, a slot list of 32-bit values kept in blocks. It covers how a 1-based slot
 * splits into a block and an offset and joins back. It also covers how the first block grows from
 * a small hint, and how Next, Prev, Find and hole reuse work once slots span several full blocks.
 */
#include <gtest/gtest.h>

#include "containers/zn_list_long_ex.h"

namespace {

TEST(ZnListLongEx, SlotsSplitIntoBlocksOf65536) {
  ZnListLongEx list;
  struct Case {
    int slot, block, offset;
  };
  // Each case is (slot-1) split by 65536; for example 200000 gives 199999 = 3*65536 + 3391, so
  // block 3 and offset 3391.
  for (Case c : {Case{1, 0, 0}, Case{65536, 0, 65535}, Case{65537, 1, 0}, Case{200000, 3, 3391}}) {
    int block = -1, offset = -1;
    list.SplitSlot(c.slot, &block, &offset);
    EXPECT_EQ(block, c.block) << c.slot;
    EXPECT_EQ(offset, c.offset) << c.slot;
    EXPECT_EQ(list.JoinSlot(block, offset), c.slot);
  }
}

TEST(ZnListLongEx, FirstValueLowersTheHintSoBlocksGrowByThree) {
  ZnListLongEx list(100);
  list.Add(1);
  // The constructor's 100 does not set the first block: after one value its capacity is 3, and the
  // fourth value grows it by 3 to 6.
  EXPECT_EQ(list.GetBlockCapacity(0), 3);  // max(1 / 4, 3), not max(100 / 4, 3)
  for (int v = 2; v <= 4; ++v) list.Add(v);
  EXPECT_EQ(list.GetBlockCapacity(0), 6);
  EXPECT_EQ(list.GetBlockCount(), 1);
}

TEST(ZnListLongEx, BlocksStayBlockSizedAndEmptyOnesAreSkipped) {
  ZnListLongEx list;
  const int n = 3 * 65536 + 10;
  for (int v = 1; v <= n; ++v) ASSERT_EQ(list.Add(v), v);
  EXPECT_EQ(list.GetBlockCount(), 4);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(list.GetBlockCapacity(b), 65536);
  // This empties every slot of block 1 (65537..131072) and the first five of block 2, so Next and
  // Prev must step over a whole empty block.
  for (int slot = 65537; slot <= 2 * 65536 + 5; ++slot) list.Remove(slot);
  EXPECT_EQ(list.Next(65536), 2 * 65536 + 6);
  EXPECT_EQ(list.Prev(2 * 65536 + 6), 65536);
  EXPECT_EQ(list.CountItems(), n - 65536 - 5);
  EXPECT_EQ(list.Find(n), n);
  // The lowest hole is 65537, the first slot of the emptied block.
  EXPECT_EQ(list.AddToFreeSlot(-7), 65537);
  list.Swap(1, n);
  EXPECT_EQ(list.Get(1), n);
  EXPECT_EQ(list.Get(n), 1);
  EXPECT_EQ(list.Get(n + 1), 0);
}

}  // namespace
