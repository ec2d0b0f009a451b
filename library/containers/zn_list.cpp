/*
 * Implements lists of ZnObject pointers numbered from 1, where a null or removed item leaves a
 * hole and Remove shortens a list only at its last slot. ZnListBase builds the id, name and nth
 * lookups and the occupied-slot walk on Get. ZnList holds slots inline until it spills into heap
 * blocks grown by ReserveSlot, optionally tracking holes in an ordered set. StlList keeps a
 * vector, and MappedStlList adds a lowercase-name index to it. Adding calls AddRef; Clear, Remove
 * and the destructors hand objects to Let.
 */
#include "containers/zn_list.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "containers/slot_blocks.h"
#include "containers/slot_scan.h"
#include "include/ascii.h"

namespace {

// An unnamed object never matches; names compare ignoring ASCII case.
bool SameName(const ZnObject* object, const char* name) {
  const char* own = object->GetName();
  return own && EqualAsciiNoCase(own, name);
}

// Lowercasing makes map keys ignore case the same way SameName does.
std::string Key(const char* name) { return AsciiLowerCopy(name); }

}  // namespace

// ---- ZnListBase -----------------------------------------------------------

void ZnListBase::Let(ZnObject* object, bool destroy) {
  // Nulls are skipped; destroy chooses Release, otherwise DropRef.
  if (!object) return;
  if (destroy) {
    object->Release();
  } else {
    object->DropRef();
  }
}

int ZnListBase::First() const { return Next(0); }

int ZnListBase::FindById(int32_t id) const {
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (Get(slot)->GetId() == id) return slot;
  return 0;
}

int ZnListBase::FindByName(const char* name) const {
  if (!name) return 0;
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (SameName(Get(slot), name)) return slot;
  return 0;
}

int ZnListBase::CountItems() const {
  int items = 0;
  for (int slot = 1; slot <= count_; ++slot) items += Get(slot) != nullptr;
  return items;
}

ZnObject* ZnListBase::GetNth(int n) const {
  if (n < 1) return nullptr;
  // n counts occupied slots only: with slots 1, 3 and 4 occupied, GetNth(2) returns slot 3's
  // object.
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (--n == 0) return Get(slot);
  return nullptr;
}

int ZnListBase::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return Get(slot); });
}

int ZnListBase::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return Get(slot); });
}

// ---- ZnList ---------------------------------------------------------------

ZnList::ZnList(int hint) : hint_(std::max(hint, 0)) {}

// Clear lets the objects go first; only a spilled list has blocks, a table and a free-slot set to
// free.
ZnList::~ZnList() {
  Clear();
  if (IsInline()) return;
  for (int b = 0; b < blockCount_; ++b) std::free(heap_.table[b].items);
  std::free(heap_.table);
  delete heap_.freeSlots;
}

// Slot i is inline_[i - 1] before the spill, then offset (i - 1) & kMask of block (i - 1) >>
// kShift; there is no range check, and every caller here passes 1..count_.
inline ZnObject*& ZnList::SlotRef(int i) const {
  unsigned index = unsigned(i - 1);
  if (IsInline()) return inline_[index];
  return heap_.table[index >> kShift].items[index & kMask];
}

bool ZnList::Spill() {
  Block* table = nullptr;
  int32_t blocks = 0;
  // The growth rule sees the inline slots as the first ones it made.
  Block* block = containers::ReserveSlot(table, blocks, hint_, 0, kInlineSlots - 1,
                                         int32_t(kMask) + 1);
  // Whichever allocation failed, freeing the table (null, or holding a block with no items) leaves
  // the list inline and unchanged.
  if (!block) {
    std::free(table);
    return false;
  }
  std::copy(inline_, inline_ + kInlineSlots, block->items);
  heap_ = Heap{table, nullptr};
  blockCount_ = blocks;
  return true;
}

bool ZnList::Store(int i, ZnObject* object) {
  unsigned index = unsigned(i - 1);
  if (IsInline()) {
    if (index < unsigned(kInlineSlots)) {
      // As the first store into a heap block would, it lowers the hint.
      if (int64_t(index) + 1 < hint_) hint_ = int32_t(index) + 1;
      inline_[index] = object;
      return true;
    }
    if (!Spill()) return false;
  }
  Block* block = containers::ReserveSlot(heap_.table, blockCount_, hint_, int(index >> kShift),
                                         int32_t(index & kMask), int32_t(kMask) + 1);
  if (!block) return false;
  block->items[index & kMask] = object;
  return true;
}

void ZnList::NoteEmpty(int i, bool empty) {
  std::set<int32_t>* freeSlots = FreeSlots();
  if (!freeSlots) return;
  if (empty) {
    freeSlots->insert(i);
  } else {
    freeSlots->erase(i);
  }
}

int ZnList::CountItems() const { return count_ - empties_; }

std::size_t ZnList::ObjectSize() const { return sizeof(*this); }

std::size_t ZnList::StorageSize() const {
  std::size_t bytes = std::size_t(blockCount_) * sizeof(Block);
  for (int b = 0; b < blockCount_; ++b)
    bytes += std::size_t(heap_.table[b].capacity) * sizeof(void*);
  return bytes;
}

// Blocks, table and free-slot set stay allocated for reuse; only the destructor frees them.
void ZnList::Clear() {
  for (int slot = 1; slot <= count_; ++slot) {
    ZnObject*& item = SlotRef(slot);
    Let(item, true);
    item = nullptr;
  }
  count_ = 0;
  empties_ = 0;
  if (std::set<int32_t>* freeSlots = FreeSlots()) freeSlots->clear();
}

int ZnList::Add(ZnObject* object) {
  // On overflow or a failed allocation it returns 0 with count_ and the items unchanged.
  if (count_ == INT32_MAX || !Store(count_ + 1, object)) return 0;
  ++count_;
  if (object) {
    object->AddRef();
  } else {
    ++empties_;
    NoteEmpty(count_, true);
  }
  return count_;
}

int ZnList::AddToFreeSlot(ZnObject* object) {
  // A null object, or a list with no hole, means appending; otherwise empties_ > 0 guarantees a
  // hole within 1..count_.
  if (!object || empties_ == 0) return ZnList::Add(object);
  int slot = 0;
  if (std::set<int32_t>* freeSlots = FreeSlots()) {
    // The set is ordered, so begin() is the lowest hole, the same slot the scan below finds.
    slot = *freeSlots->begin();
  } else {
    for (int i = 1; i <= count_ && !slot; ++i)
      if (!SlotRef(i)) slot = i;
  }
  SlotRef(slot) = object;
  object->AddRef();
  --empties_;
  NoteEmpty(slot, false);
  return slot;
}

void ZnList::Remove(int i, bool destroy) {
  if (!InRange(i)) return;
  ZnObject*& item = SlotRef(i);
  ZnObject* object = item;
  item = nullptr;
  if (object) {
    ++empties_;
    NoteEmpty(i, true);
  }
  // Only the last slot shrinks the list: with three slots and slot 2 empty, Remove(3) leaves
  // count_ 2 and empties_ 1.
  if (i == count_) {
    --count_;
    --empties_;
    NoteEmpty(i, false);
  }
  // Let runs after the slot and counters are updated, so the list is consistent while Release or
  // DropRef runs.
  Let(object, destroy);
}

ZnObject* ZnList::Get(int i) const { return InRange(i) ? SlotRef(i) : nullptr; }

int ZnList::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return SlotRef(slot); });
}

void ZnList::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  ZnObject*& a = SlotRef(i);
  ZnObject*& b = SlotRef(j);
  std::swap(a, b);
  if (!a != !b) {
    NoteEmpty(i, !a);
    NoteEmpty(j, !b);
  }
}

// Disabling drops the set (an inline list has none). Enabling spills an inline list first and
// stays off if that fails, then records the holes already present.
void ZnList::EnableSlotReuse(bool enable) {
  if (!enable) {
    if (IsInline()) return;
    delete heap_.freeSlots;
    heap_.freeSlots = nullptr;
    return;
  }
  if (FreeSlots() || (IsInline() && !Spill())) return;
  auto* freeSlots = new std::set<int32_t>();
  for (int slot = 1; slot <= count_; ++slot)
    if (!SlotRef(slot)) freeSlots->insert(slot);
  heap_.freeSlots = freeSlots;
}

// ---- StlList --------------------------------------------------------------

StlList::~StlList() {
  for (ZnObject* object : items_) Let(object, true);
}

std::size_t StlList::ObjectSize() const { return sizeof(*this); }

std::size_t StlList::StorageSize() const { return items_.capacity() * sizeof(ZnObject*); }

void StlList::Clear() {
  for (ZnObject* object : items_) Let(object, true);
  items_.clear();
  count_ = 0;
}

int StlList::Add(ZnObject* object) {
  if (count_ == INT32_MAX) return 0;
  items_.push_back(object);
  if (object) object->AddRef();
  return ++count_;
}

int StlList::AddToFreeSlot(ZnObject* object) {
  auto hole = std::find(items_.begin(), items_.end(), nullptr);
  // A null object or a vector without holes appends; otherwise the first, lowest hole is filled.
  if (!object || hole == items_.end()) return StlList::Add(object);
  *hole = object;
  object->AddRef();
  return int(hole - items_.begin()) + 1;
}

void StlList::Remove(int i, bool destroy) {
  if (!InRange(i)) return;
  ZnObject* object = items_[i - 1];
  items_[i - 1] = nullptr;
  // Only the last slot shrinks the vector; earlier trailing holes stay as nulls.
  if (i == count_) {
    items_.pop_back();
    --count_;
  }
  Let(object, destroy);
}

ZnObject* StlList::Get(int i) const { return InRange(i) ? items_[i - 1] : nullptr; }

void StlList::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j)) return;
  std::swap(items_[i - 1], items_[j - 1]);
}

// ---- MappedStlList --------------------------------------------------------

int MappedStlList::FindByName(const char* name) const {
  if (!name) return 0;
  auto it = names_.find(Key(name));
  return it == names_.end() ? 0 : it->second;
}

std::size_t MappedStlList::ObjectSize() const { return sizeof(*this); }

// names_ keeps, for each lowercase name, the lowest slot holding it; null or unnamed objects are
// not mapped.
void MappedStlList::Map(int slot) {
  const ZnObject* object = Get(slot);
  const char* name = object ? object->GetName() : nullptr;
  if (!name) return;
  auto [it, inserted] = names_.try_emplace(Key(name), slot);
  // A reused hole can lie below the mapped slot: with X mapped to 5, adding another X into hole 2
  // maps X to 2.
  if (!inserted) it->second = std::min(it->second, int32_t(slot));
}

// Scanning upward makes the first match the lowest slot; with no match the name leaves the map.
void MappedStlList::Reindex(const std::string& key) {
  names_.erase(key);
  for (int slot = Next(0); slot != 0; slot = Next(slot)) {
    const char* name = Get(slot)->GetName();
    if (name && Key(name) == key) {
      names_[key] = slot;
      return;
    }
  }
}

void MappedStlList::Clear() {
  StlList::Clear();
  names_.clear();
}

int MappedStlList::Add(ZnObject* object) {
  int slot = StlList::Add(object);
  if (slot) Map(slot);
  return slot;
}

int MappedStlList::AddToFreeSlot(ZnObject* object) {
  int slot = StlList::AddToFreeSlot(object);
  if (slot) Map(slot);
  return slot;
}

void MappedStlList::Remove(int i, bool destroy) {
  ZnObject* object = Get(i);
  std::string key = object && object->GetName() ? Key(object->GetName()) : std::string();
  bool named = object && object->GetName();
  StlList::Remove(i, destroy);  // may destroy the object: its name was read first
  if (named) {
    auto it = names_.find(key);
    // Only a removed mapped slot needs replacing, by the next-lowest slot holding the same name,
    // if any.
    if (it != names_.end() && it->second == i) Reindex(key);
  }
}

void MappedStlList::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  StlList::Swap(i, j);
  // The names now in i and j are the only ones that moved, so reindexing them keeps the map right.
  for (int slot : {i, j}) {
    if (const ZnObject* object = Get(slot); object && object->GetName())
      Reindex(Key(object->GetName()));
  }
}
