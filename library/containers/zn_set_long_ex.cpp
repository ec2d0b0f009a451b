// Invariants of the assist, kept in step by every change and checked by
// InvariantsHold (tests/containers/sets_test.cpp):
//  - keys: every live value of the set has one entry {value, slot}; a removed
//    value's entry has slot 0 until the next ordering drops it. Entries
//    0..ordered-1 (ordered = keys - pending) are sorted by value; the pending
//    ones follow in arrival order. live entries = keys - dead = indexed.
//  - index: one cell per live value, {value, slot, key} with keys[key] the
//    entry of that value holding the same slot; no other cell is in use.
//  - runs (this list): slot k of this list holds the slot of entry k-1 for
//    every live ordered entry, so that Moved keeps it in step; once ordered
//    (no pending, no dead entry) it holds exactly the entries' slots.
//  - samples: once ordered, sample b is the value of entry 64 * b, one per
//    64-entry block.
//  - base list (the set): each live value v sits at slot SlotOf(v) of the
//    set, and the set holds no other non-zero value.
#include "containers/zn_set_long_ex.h"

#include <algorithm>
#include <utility>

// ---- ZnSetLongExAssist ----------------------------------------------------

ZnSetLongExAssist::ZnSetLongExAssist(const ZnListLongEx* values) : ZnListLongEx(0, kBlockShift) {
  (void)values;  // the values arrive with each insertion
}

// ---- the index: value -> slot, open addressing with linear probing

std::size_t ZnSetLongExAssist::Home(int32_t v) const {
  // Fibonacci hashing: dense, clustered and skewed values spread alike.
  uint64_t h = uint64_t(uint32_t(v)) * 0x9E3779B97F4A7C15ull;
  return std::size_t(h >> 32) & (index_.size() - 1);
}

std::size_t ZnSetLongExAssist::Probe(int32_t v) const {
  std::size_t mask = index_.size() - 1;
  std::size_t cell = Home(v);
  while (index_[cell].value != 0 && index_[cell].value != v) cell = (cell + 1) & mask;
  return cell;
}

void ZnSetLongExAssist::GrowIndex() {
  std::vector<Cell> old = std::move(index_);
  index_.assign(old.empty() ? 16 : old.size() * 2, Cell{0, 0, 0});
  for (const Cell& c : old)
    if (c.value != 0) index_[Probe(c.value)] = c;
}

// Backward-shift deletion: later cells of the probe chain move up, so no
// tombstones slow later searches.
void ZnSetLongExAssist::EraseCell(std::size_t hole) {
  std::size_t mask = index_.size() - 1;
  std::size_t next = hole;
  for (;;) {
    next = (next + 1) & mask;
    if (index_[next].value == 0) break;
    std::size_t home = Home(index_[next].value);
    // The cell stays when its home lies cyclically in (hole, next].
    bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (stays) continue;
    index_[hole] = index_[next];
    hole = next;
  }
  index_[hole] = Cell{0, 0, 0};
  --indexed_;
}

int ZnSetLongExAssist::SlotOf(int32_t v) const {
  if (v == 0 || indexed_ == 0) return 0;
  const Cell& c = index_[Probe(v)];
  return c.value == v ? c.slot : 0;
}

bool ZnSetLongExAssist::Insert(int32_t v, int slot) {
  if (v == 0) return false;
  if ((indexed_ + 1) * 2 > index_.size()) GrowIndex();
  std::size_t cell = Probe(v);
  if (index_[cell].value == v) return false;
  index_[cell] = Cell{v, int32_t(slot), int32_t(keys_.size())};
  ++indexed_;
  keys_.push_back(Key{v, int32_t(slot)});
  ++pending_;
  return true;
}

void ZnSetLongExAssist::Erase(int32_t v) {
  if (v == 0 || indexed_ == 0) return;
  std::size_t cell = Probe(v);
  if (index_[cell].value != v) return;
  keys_[std::size_t(index_[cell].key)].slot = 0;
  ++dead_;
  EraseCell(cell);
  // Keep the entries in proportion to the set under steady churn.
  if (dead_ > 64 && dead_ * 2 > keys_.size()) OrderNow();
}

void ZnSetLongExAssist::Moved(int32_t v, int slot) {
  if (v == 0 || indexed_ == 0) return;
  Cell& c = index_[Probe(v)];
  if (c.value != v) return;
  c.slot = int32_t(slot);
  keys_[std::size_t(c.key)].slot = int32_t(slot);
  if (std::size_t(c.key) < keys_.size() - pending_) Replace(c.key + 1, int32_t(slot));
}

// ---- the order

void ZnSetLongExAssist::Order() const {
  // Ordering changes no value the set reports; the assist is only ever
  // reached as a member of its set.
  if (!IsOrdered()) const_cast<ZnSetLongExAssist*>(this)->OrderNow();
}

void ZnSetLongExAssist::OrderNow() {
  std::size_t ordered = keys_.size() - pending_;
  // Drop the removed entries; the ordered part stays ordered.
  std::size_t kept = 0, keptOrdered = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    if (keys_[k].slot == 0) continue;
    if (k < ordered) ++keptOrdered;
    keys_[kept++] = keys_[k];
  }
  keys_.resize(kept);
  auto byValue = [](const Key& a, const Key& b) { return a.value < b.value; };
  std::sort(keys_.begin() + long(keptOrdered), keys_.end(), byValue);
  std::inplace_merge(keys_.begin(), keys_.begin() + long(keptOrdered), keys_.end(), byValue);
  pending_ = dead_ = 0;
  // The slot numbers in order, in this list's 64-slot blocks.
  ZnListLongEx::Clear();
  for (const Key& key : keys_) ZnListLongEx::Add(key.slot);
  samples_.clear();
  for (std::size_t k = 0; k < keys_.size(); k += kBlockMask + 1) samples_.push_back(keys_[k].value);
  for (std::size_t k = 0; k < keys_.size(); ++k) index_[Probe(keys_[k].value)].key = int32_t(k);
}

bool ZnSetLongExAssist::InvariantsHold() const {
  if (pending_ > keys_.size() || dead_ > keys_.size() || keys_.size() - dead_ != indexed_)
    return false;
  std::size_t used = 0;
  for (const Cell& c : index_) {
    if (c.value == 0) continue;
    ++used;
    if (c.key < 0 || std::size_t(c.key) >= keys_.size()) return false;
    const Key& key = keys_[std::size_t(c.key)];
    if (key.value != c.value || key.slot != c.slot || c.slot == 0) return false;
  }
  if (used != indexed_) return false;
  std::size_t ordered = keys_.size() - pending_;
  for (std::size_t k = 0; k < ordered; ++k) {
    if (k > 0 && keys_[k - 1].value >= keys_[k].value) return false;
    if (keys_[k].slot != 0 && Get(int(k) + 1) != keys_[k].slot) return false;
  }
  if (IsOrdered()) {
    if (GetCount() != int(keys_.size())) return false;
    if (samples_.size() != (keys_.size() + kBlockMask) / (kBlockMask + 1)) return false;
    for (std::size_t b = 0; b < samples_.size(); ++b)
      if (samples_[b] != keys_[b * (kBlockMask + 1)].value) return false;
  }
  return true;
}

int ZnSetLongExAssist::Lookup(int32_t v) const {
  Order();
  int count = int(keys_.size());
  return count ? SearchRun(1, count, v) : 0;
}

int ZnSetLongExAssist::SearchRange(int first, int last, int32_t v) const {
  int lo = first, hi = last;
  bool bisect = false;
  while (hi - lo > 8) {
    int64_t vlo = ValueAt(lo), vhi = ValueAt(hi);
    if (v < vlo || v > vhi) return 0;
    int span = hi - lo;
    int probe;
    if (bisect || vhi == vlo) {
      probe = lo + span / 2;
    } else {
      double fraction = double(int64_t(v) - vlo) / double(vhi - vlo);
      probe = std::clamp(lo + int(fraction * span), lo, hi);
    }
    int32_t found = ValueAt(probe);
    if (found == v) return probe;
    if (found < v) {
      lo = probe + 1;
    } else {
      hi = probe - 1;
    }
    // Skewed values: when interpolation did not halve the range, bisect once.
    bisect = !bisect && hi - lo > span / 2;
  }
  for (int position = lo; position <= hi; ++position) {
    int32_t found = ValueAt(position);
    if (found == v) return position;
    if (found > v) break;
  }
  return 0;
}

int ZnSetLongExAssist::SearchRun(int first, int last, int32_t v) const {
  std::size_t lowSample = std::size_t(first - 1 + kBlockMask) >> kBlockShift;
  std::size_t highSample = std::size_t(last - 1) >> kBlockShift;
  if (lowSample > highSample || v < samples_[lowSample]) {
    int end = lowSample > highSample ? last : int(lowSample << kBlockShift);
    return SearchRange(first, std::min(end, last), v);
  }
  // The last sample of the run not above v, by interpolation over the
  // samples (kept in the cache by their size), bisecting when skewed.
  std::size_t lo = lowSample, hi = highSample;
  bool bisect = false;
  while (lo < hi) {
    std::size_t span = hi - lo;
    int64_t vlo = samples_[lo], vhi = samples_[hi];
    if (v >= vhi) {
      lo = hi;
      break;
    }
    std::size_t probe;
    if (bisect || vhi == vlo) {
      probe = lo + (span + 1) / 2;
    } else {
      double fraction = double(int64_t(v) - vlo) / double(vhi - vlo);
      probe = std::clamp(lo + std::size_t(fraction * double(span)), lo + 1, hi);
    }
    if (samples_[probe] <= v) {
      lo = probe;
    } else {
      hi = probe - 1;
    }
    bisect = !bisect && hi - lo > span / 2;
  }
  // Inside the block: guess the position from the block's value range,
  // then step to the value (neighbouring entries share cache lines).
  int blockFirst = int(lo << kBlockShift) + 1;
  int blockLast = std::min(last, blockFirst + kBlockMask);
  int64_t vlo = samples_[lo];
  int64_t vhi = lo + 1 < samples_.size() && blockLast == blockFirst + kBlockMask
                    ? samples_[lo + 1]
                    : int64_t(ValueAt(blockLast)) + 1;
  int position = blockFirst;
  if (vhi > vlo) {
    // Only a guess: the next sample may belong to the next run.
    double fraction = std::clamp(double(int64_t(v) - vlo) / double(vhi - vlo), 0.0, 1.0);
    position = std::min(blockFirst + int(fraction * (blockLast - blockFirst + 1)), blockLast);
  }
  int32_t found = ValueAt(position);
  while (found < v && position < blockLast) found = ValueAt(++position);
  while (found > v && position > blockFirst) found = ValueAt(--position);
  return found == v ? position : 0;
}

void ZnSetLongExAssist::Clear() {
  ZnListLongEx::Clear();
  keys_.clear();
  samples_.clear();
  std::fill(index_.begin(), index_.end(), Cell{0, 0, 0});
  indexed_ = pending_ = dead_ = 0;
}

std::size_t ZnSetLongExAssist::ObjectSize() const { return sizeof(*this); }

std::size_t ZnSetLongExAssist::StorageSize() const {
  return ZnListLongEx::StorageSize() + keys_.capacity() * sizeof(Key) +
         samples_.capacity() * sizeof(int32_t) + index_.capacity() * sizeof(Cell);
}

// ---- ZnSetLongEx ----------------------------------------------------------

ZnSetLongEx::ZnSetLongEx(int hint) : ZnListLongEx(hint), assist_(this) {}

int ZnSetLongEx::Find(int32_t v) const { return assist_.SlotOf(v); }

std::size_t ZnSetLongEx::ObjectSize() const { return sizeof(*this); }

std::size_t ZnSetLongEx::StorageSize() const {
  return ZnListLongEx::StorageSize() + assist_.StorageSize();
}

void ZnSetLongEx::Clear() {
  ZnListLongEx::Clear();
  assist_.Clear();
}

int ZnSetLongEx::AddWith(int32_t v, bool freeSlot) {
  if (v == 0) return 0;
  if (int slot = assist_.SlotOf(v)) return slot;
  int slot = freeSlot ? ZnListLongEx::AddToFreeSlot(v) : ZnListLongEx::Add(v);
  if (slot == 0) return 0;
  if (!assist_.Insert(v, slot)) {
    ZnListLongEx::Remove(slot);
    return 0;
  }
  return slot;
}

int ZnSetLongEx::Add(int32_t v) { return AddWith(v, false); }

int ZnSetLongEx::AddToFreeSlot(int32_t v) { return AddWith(v, true); }

void ZnSetLongEx::Remove(int i) {
  if (!InRange(i)) return;
  int32_t v = At(i);
  if (v != 0) assist_.Erase(v);
  ZnListLongEx::Remove(i);
}

void ZnSetLongEx::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  int32_t a = At(i), b = At(j);
  ZnListLongEx::Swap(i, j);
  assist_.Moved(a, j);
  assist_.Moved(b, i);
}

// ---- StlSetLongEx ---------------------------------------------------------

int StlSetLongEx::Find(int32_t v) const {
  auto it = slots_.find(v);
  return v == 0 || it == slots_.end() ? 0 : it->second;
}

std::size_t StlSetLongEx::ObjectSize() const { return sizeof(*this); }

std::size_t StlSetLongEx::StorageSize() const {
  return StlListLongEx::StorageSize() + slots_.size() * (sizeof(int32_t) * 2 + 4 * sizeof(void*));
}

void StlSetLongEx::Clear() {
  StlListLongEx::Clear();
  slots_.clear();
}

int StlSetLongEx::Add(int32_t v) {
  if (v == 0) return 0;
  if (int slot = Find(v)) return slot;
  int slot = StlListLongEx::Add(v);
  if (slot) slots_[v] = slot;
  return slot;
}

int StlSetLongEx::AddToFreeSlot(int32_t v) {
  if (v == 0) return 0;
  if (int slot = Find(v)) return slot;
  int slot = StlListLongEx::AddToFreeSlot(v);
  if (slot) slots_[v] = slot;
  return slot;
}

void StlSetLongEx::Remove(int i) {
  int32_t v = Get(i);
  if (v != 0) slots_.erase(v);
  StlListLongEx::Remove(i);
}

void StlSetLongEx::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  int32_t a = items_[i - 1], b = items_[j - 1];
  StlListLongEx::Swap(i, j);
  if (a != 0) slots_[a] = j;
  if (b != 0) slots_[b] = i;
}

bool ZnSetLongEx::InvariantsHold() const {
  if (!assist_.InvariantsHold()) return false;
  int values = 0;
  for (int slot = Next(0); slot != 0; slot = Next(slot)) {
    ++values;
    if (assist_.SlotOf(Get(slot)) != slot) return false;
  }
  return std::size_t(values) == assist_.ValueCount();
}
