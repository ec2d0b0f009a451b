// The growth rule shared by the two-level slot lists: a table of blocks,
// each block holding up to `blockSize` slots and growing on its own, so that
// a large list never copies more than one block at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace containers {

// Makes slot `offset` of block `b` exist and returns that block, or null
// when memory runs out (the list is then unchanged). The table grows to
// exactly the blocks needed, new entries zeroed; a block grows in steps of
// max(hint / 4, 3), the hint lowered for good to the needed offset + 1 when
// that is smaller; new slots are value-initialised (0 or null).
template <class Block>
Block* ReserveSlot(Block*& table, int32_t& blockCount, int32_t& hint, int b, int32_t offset,
                   int32_t blockSize) {
  using Item = std::remove_pointer_t<decltype(Block::items)>;
  if (b >= blockCount) {
    void* grown = std::realloc(table, std::size_t(b + 1) * sizeof(Block));
    if (!grown) return nullptr;
    table = static_cast<Block*>(grown);
    std::memset(static_cast<void*>(table + blockCount), 0,
                std::size_t(b + 1 - blockCount) * sizeof(Block));
    blockCount = b + 1;
  }
  Block& block = table[b];
  if (offset >= block.capacity) {
    if (offset + 1 < hint) hint = offset + 1;
    int64_t wanted = std::max<int64_t>(int64_t(block.capacity) + std::max(hint / 4, 3), offset + 1);
    int32_t capacity = int32_t(std::min<int64_t>(wanted, blockSize));
    void* items = std::realloc(block.items, std::size_t(capacity) * sizeof(Item));
    if (!items) return nullptr;
    block.items = static_cast<Item*>(items);
    std::fill(block.items + block.capacity, block.items + capacity, Item{});
    block.capacity = capacity;
  }
  return &block;
}

}  // namespace containers
