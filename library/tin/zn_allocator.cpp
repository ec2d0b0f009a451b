/*
 * Fixed-size element storage in rows: each AllocatorRow is one malloc'd block holding a bitmap (a
 * set bit marks a free slot) followed by the elements, and ZnAllocator keeps its rows both by
 * index (rows_, the index being the row's id) and sorted by element address (byAddress_) so Free
 * can find a pointer's row by binary search. Allocate tries the current row, then rows that had
 * frees while not current, in queue order, then a new row while under the row limit. Within a row,
 * never-used slots are handed out by a bump pointer before any bitmap scan.
 */
#include "tin/zn_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Elements start on a 16-byte boundary after the bitmap.
std::size_t BitmapBytes(std::size_t words) { return (words * 2 + 15) & ~std::size_t(15); }
}  // namespace

AllocatorRow::AllocatorRow(std::size_t elementSize)
    : elementSize_(std::max<std::size_t>(elementSize, 1)) {
  // For a 4096-byte row of 32-byte elements: 128 slots, 9 bitmap words, BitmapBytes(9) = 32, so
  // one slot is lost and 127 are usable.
  std::size_t slots = kRowBytes / elementSize_;
  words_ = slots / 16 + 1;
  std::size_t lost = BitmapBytes(words_);
  usable_ = slots - (lost + elementSize_ - 1) / elementSize_;
  // When the bitmap outweighs the slots the unsigned subtraction wraps past `slots`; the row then
  // holds nothing.
  if (usable_ > slots) usable_ = 0;
  char* block = static_cast<char*>(std::malloc(kRowBytes));
  bitmap_ = reinterpret_cast<uint16_t*>(block);
  elements_ = block ? block + lost : nullptr;
  bump_ = elements_;
  if (!block) {
    usable_ = 0;
    full_ = true;
    return;
  }
  // Every usable slot starts free; bits past the last usable slot stay 0.
  std::memset(bitmap_, 0, words_ * 2);
  for (std::size_t i = 0; i < usable_; ++i) bitmap_[i / 16] |= uint16_t(1u << (i % 16));
}

AllocatorRow::~AllocatorRow() { std::free(bitmap_); }

bool AllocatorRow::TakeFromWord(std::size_t word, void** out) {
  uint16_t bits = bitmap_[word];
  if (!bits) return false;
  // The lowest set bit is taken and `bits & (bits - 1)` clears it: 0b1100 gives bit 2 and leaves
  // 0b1000.
  int bit = __builtin_ctz(bits);
  bitmap_[word] = uint16_t(bits & (bits - 1));
  char* element = elements_ + (word * 16 + std::size_t(bit)) * elementSize_;
  // A freed element carries the hint that was current when it was freed.
  if (elementSize_ > 4) {
    uint32_t stored;
    std::memcpy(&stored, element, sizeof stored);
    if (stored < words_) hint_ = stored;
  }
  *out = element;
  return true;
}

void* AllocatorRow::Allocate() {
  if (full_) return nullptr;
  // Slots below bump_ were handed out; clearing the bit keeps Free's double-free test right for
  // them.
  if (bump_ < elements_ + usable_ * elementSize_) {
    std::size_t slot = std::size_t(bump_ - elements_) / elementSize_;
    bitmap_[slot / 16] &= uint16_t(~(1u << (slot % 16)));
    void* element = bump_;
    bump_ += elementSize_;
    return element;
  }
  void* element = nullptr;
  if (hint_ < words_ && TakeFromWord(hint_, &element)) return element;
  for (std::size_t word = 0; word < words_; ++word) {
    if (TakeFromWord(word, &element)) return element;
  }
  // Set only after every word came up empty; Free clears it again.
  full_ = true;
  return nullptr;
}

void AllocatorRow::Free(void* element) {
  std::size_t slot = std::size_t(static_cast<char*>(element) - elements_) / elementSize_;
  uint16_t mask = uint16_t(1u << (slot % 16));
  if (bitmap_[slot / 16] & mask) return;  // already free: a double free changes nothing
  bitmap_[slot / 16] |= mask;
  if (elementSize_ > 4) {
    uint32_t stored = uint32_t(hint_);
    std::memcpy(element, &stored, sizeof stored);
  }
  hint_ = slot / 16;
  full_ = false;
}

ZnAllocator::ZnAllocator(std::size_t elementSize) : elementSize_(elementSize) {}

ZnAllocator::~ZnAllocator() {
  for (AllocatorRow* row : rows_) delete row;
}

void ZnAllocator::SetRowLimit(int limit) { rowLimit_ = std::clamp(limit, 0, kMaxRows); }

std::size_t ZnAllocator::GetMemoryUsed() const {
  return sizeof(*this) + rows_.size() * (sizeof(AllocatorRow) + AllocatorRow::kRowBytes) +
         (rows_.capacity() + byAddress_.capacity()) * sizeof(void*) +
         freeRows_.capacity() * sizeof(int32_t) + inFreeRows_.capacity();
}

void* ZnAllocator::Allocate() {
  if (current_ >= 0) {
    if (void* element = rows_[std::size_t(current_)]->Allocate()) return element;
  }
  // Rows that had frees, in the order they had them; full ones drop out.
  for (std::size_t i = 0; i < freeRows_.size(); ++i) {
    int32_t index = freeRows_[i];
    // Every row visited leaves the queue: full ones are dropped, the one that serves becomes
    // current.
    inFreeRows_[std::size_t(index)] = 0;
    if (void* element = rows_[std::size_t(index)]->Allocate()) {
      current_ = index;
      freeRows_.erase(freeRows_.begin(), freeRows_.begin() + std::ptrdiff_t(i) + 1);
      return element;
    }
  }
  freeRows_.clear();
  if (int(rows_.size()) >= rowLimit_) return nullptr;
  auto* row = new AllocatorRow(elementSize_);
  // A failed malloc or an element larger than the row leaves no usable slot.
  if (row->CountUsable() == 0) {
    delete row;
    return nullptr;
  }
  row->SetId(int32_t(rows_.size()));  // its index in rows_
  rows_.push_back(row);
  inFreeRows_.push_back(0);
  // Inserting at the upper bound keeps byAddress_ sorted by element start, which RowOf needs.
  byAddress_.insert(std::upper_bound(byAddress_.begin(), byAddress_.end(), row,
                                     [](const AllocatorRow* a, const AllocatorRow* b) {
                                       return a->GetElements() < b->GetElements();
                                     }),
                    row);
  current_ = int32_t(rows_.size()) - 1;
  return row->Allocate();
}

AllocatorRow* ZnAllocator::RowOf(const void* element) const {
  auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), element,
                             [](const void* e, const AllocatorRow* row) {
                               return static_cast<const char*>(e) < row->GetElements();
                             });
  // The last row starting at or below the element is the only candidate; Contains rejects pointers
  // past its end.
  if (it == byAddress_.begin()) return nullptr;
  AllocatorRow* row = *(it - 1);
  return row->Contains(element) ? row : nullptr;
}

void ZnAllocator::Free(void* element) {
  if (frozen_ || !element) return;
  AllocatorRow* row = RowOf(element);
  if (!row) return;
  row->Free(element);
  std::size_t index = std::size_t(row->GetId());
  // The current row is tried first anyway, so it is not queued.
  if (int32_t(index) == current_) return;
  if (!inFreeRows_[index]) {
    inFreeRows_[index] = 1;
    freeRows_.push_back(int32_t(index));
  }
}
