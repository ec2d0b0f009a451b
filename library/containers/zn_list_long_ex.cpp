/*
 * ZnListLongEx maps slot i to block (i - 1) >> shift_ at offset (i - 1) & mask_ of a table of
 * blocks. Each block is reserved through containers::ReserveSlot and may hold fewer slots than
 * 2^shift. Each block counts its non-zero slots in used, which Store keeps exact. That lets Next,
 * Prev and AddToFreeSlot skip empty or full blocks, and makes CountItems a sum over blocks.
 * StlListLongEx keeps the same slot rules over a std::vector whose size always equals count_.
 */
#include "containers/zn_list_long_ex.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "containers/slot_blocks.h"
#include "containers/slot_scan.h"

ZnListLongEx::ZnListLongEx(int hint, int shift)
    : hint_(std::max(hint, 0)), shift_(shift), mask_((1u << shift) - 1) {}

ZnListLongEx::~ZnListLongEx() {
  for (int b = 0; b < blockCount_; ++b) std::free(table_[b].items);
  std::free(table_);
}

void ZnListLongEx::SplitSlot(int slot, int* block, int* offset) const {
  // Slot 65537 gives index 65536, which is block 1 at offset 0; JoinSlot(1, 0) maps it back to
  // 65537.
  unsigned index = unsigned(slot - 1);
  *block = int(index >> shift_);
  *offset = int(index & mask_);
}

int ZnListLongEx::JoinSlot(int block, int offset) const {
  return int((unsigned(block) << shift_) + unsigned(offset) + 1);
}

bool ZnListLongEx::Store(int i, int32_t v) {
  unsigned index = unsigned(i - 1);
  Block* block = containers::ReserveSlot(table_, blockCount_, hint_, int(index >> shift_),
                                         int32_t(index & mask_), int32_t(mask_) + 1);
  // A null block means the table or block could not be reserved, and nothing is written.
  if (!block) return false;
  int32_t& slot = block->items[index & mask_];
  // used changes only when the slot's emptiness changes: +1 for a value over a hole, -1 for 0 over
  // a value, otherwise 0.
  block->used += (v != 0) - (slot != 0);
  slot = v;
  return true;
}

int ZnListLongEx::Find(int32_t v) const {
  // Next never stops on a hole, so 0 can never be found.
  if (v == 0) return 0;
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (At(slot) == v) return slot;
  return 0;
}

std::size_t ZnListLongEx::ObjectSize() const { return sizeof(*this); }

std::size_t ZnListLongEx::StorageSize() const {
  // Counts the table entries in use plus each block's allocated slots at 4 bytes each.
  std::size_t bytes = std::size_t(blockCount_) * sizeof(Block);
  for (int b = 0; b < blockCount_; ++b) bytes += std::size_t(table_[b].capacity) * 4;
  return bytes;
}

int ZnListLongEx::CountItems() const {
  int items = 0;
  for (int b = 0; b < blockCount_; ++b) items += table_[b].used;
  return items;
}

void ZnListLongEx::Clear() {
  count_ = 0;
  for (int b = 0; b < blockCount_; ++b) {
    // Zeroing is needed because Store adjusts used by comparing against the slot's old value; a
    // stale value would skew the count on the next store. Blocks with used 0 already hold only
    // zeros.
    if (table_[b].used)
      std::memset(table_[b].items, 0, std::size_t(table_[b].capacity) * sizeof(int32_t));
    table_[b].used = 0;
  }
}

int ZnListLongEx::Next(int i) const {
  if (i < 0 || i >= count_) return 0;  // i + 1 must not overflow
  // The slot is 64-bit so that stepping past a block near INT32_MAX cannot overflow.
  for (int64_t slot = int64_t(i) + 1; slot <= count_;) {
    unsigned index = unsigned(slot - 1);
    const Block& block = table_[index >> shift_];
    // With shift 16, slot 70001 has index 70000, so its block starts at slot 65537.
    int64_t blockStart = int64_t(index & ~mask_) + 1;  // slot number of offset 0
    // A block may have fewer slots allocated than 2^shift, and the scan also stops at count.
    int64_t blockEnd = std::min<int64_t>(blockStart + block.capacity - 1, count_);
    if (block.used > 0) {
      for (; slot <= blockEnd; ++slot)
        if (block.items[slot - blockStart] != 0) return int(slot);
    }
    // Jumps to the first slot of the next block, which also skips any block whose used is 0
    // without reading it.
    slot = blockStart + int64_t(mask_) + 1;
  }
  return 0;
}

int ZnListLongEx::Prev(int i) const {
  if (i < 2 || i > count_) return 0;
  for (int64_t slot = int64_t(i) - 1; slot >= 1;) {
    unsigned index = unsigned(slot - 1);
    const Block& block = table_[index >> shift_];
    int64_t blockStart = int64_t(index & ~mask_) + 1;
    if (block.used > 0) {
      // Starts from the block's last allocated slot, since slots past its capacity hold no value.
      slot = std::min<int64_t>(slot, blockStart + block.capacity - 1);
      for (; slot >= blockStart; --slot)
        if (block.items[slot - blockStart] != 0) return int(slot);
    }
    // Moves to the last slot of the previous block.
    slot = blockStart - 1;
  }
  return 0;
}

int32_t ZnListLongEx::Get(int i) const {
  if (!InRange(i)) return 0;
  unsigned index = unsigned(i - 1);
  const Block& block = table_[index >> shift_];
  unsigned offset = index & mask_;
  // Offsets past the block's allocated slots read as 0.
  return offset < unsigned(block.capacity) ? block.items[offset] : 0;
}

int ZnListLongEx::Add(int32_t v) {
  // The INT32_MAX check keeps count_ + 1 from overflowing.
  if (count_ == INT32_MAX || !Store(count_ + 1, v)) return 0;
  return ++count_;
}

int ZnListLongEx::AddToFreeSlot(int32_t v) {
  for (int b = 0; b < blockCount_; ++b) {
    const Block& block = table_[b];
    int64_t blockStart = JoinSlot(b, 0);
    // Slots of this block that lie within 1..count. A value of 0 or less means the block starts
    // past count, so no later block can have a hole either.
    int64_t slotsInUse = std::min<int64_t>(block.capacity, int64_t(count_) - blockStart + 1);
    if (slotsInUse <= 0) break;
    // When used equals the slots in use, the block has no hole and its scan is skipped.
    if (block.used == slotsInUse) continue;
    for (int offset = 0; offset < slotsInUse; ++offset) {
      if (block.items[offset] == 0) {
        int slot = int(blockStart + offset);
        Store(slot, v);
        return slot;
      }
    }
  }
  return ZnListLongEx::Add(v);
}

void ZnListLongEx::Remove(int i) {
  if (!InRange(i)) return;
  Store(i, 0);
  if (i == count_) --count_;
}

void ZnListLongEx::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j)) return;
  // The value of i is kept before it is overwritten. Going through Store keeps used right in both
  // blocks when a hole moves from one block to the other.
  int32_t a = At(i);
  Store(i, At(j));
  Store(j, a);
}

// ---- StlListLongEx --------------------------------------------------------

int StlListLongEx::Find(int32_t v) const {
  // The vector can hold holes, so std::find would otherwise return the first hole.
  if (v == 0) return 0;
  auto it = std::find(items_.begin(), items_.end(), v);
  return it == items_.end() ? 0 : int(it - items_.begin()) + 1;
}

std::size_t StlListLongEx::ObjectSize() const { return sizeof(*this); }

std::size_t StlListLongEx::StorageSize() const { return items_.capacity() * 4; }

int StlListLongEx::CountItems() const {
  return int(std::count_if(items_.begin(), items_.end(), [](int32_t v) { return v != 0; }));
}

// std::vector::clear keeps the vector's capacity.
void StlListLongEx::Clear() {
  items_.clear();
  count_ = 0;
}

int StlListLongEx::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1] != 0; });
}

int StlListLongEx::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1] != 0; });
}

int32_t StlListLongEx::Get(int i) const { return InRange(i) ? items_[i - 1] : 0; }

// count_ follows the vector's size.
int StlListLongEx::Add(int32_t v) {
  if (count_ == INT32_MAX) return 0;
  items_.push_back(v);
  return ++count_;
}

int StlListLongEx::AddToFreeSlot(int32_t v) {
  // The first 0 in the vector is the lowest hole.
  auto it = std::find(items_.begin(), items_.end(), 0);
  if (it == items_.end()) return StlListLongEx::Add(v);
  *it = v;
  return int(it - items_.begin()) + 1;
}

void StlListLongEx::Remove(int i) {
  if (!InRange(i)) return;
  items_[i - 1] = 0;
  if (i == count_) {
    // Popping the last element keeps the vector's size equal to count_; holes below it stay.
    items_.pop_back();
    --count_;
  }
}

void StlListLongEx::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j)) return;
  std::swap(items_[i - 1], items_[j - 1]);
}
