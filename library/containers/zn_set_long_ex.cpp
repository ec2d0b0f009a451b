#include "containers/zn_set_long_ex.h"

#include <algorithm>
#include <utility>

// ---- ZnSetLongExAssist ----------------------------------------------------

ZnSetLongExAssist::ZnSetLongExAssist(const ZnListLongEx* values)
    : ZnListLongEx(0, kBlockShift), values_(values) {}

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

void ZnSetLongExAssist::Resample(int position) {
  std::size_t sample = std::size_t(position - 1) >> kBlockShift;
  samples_.resize(std::min(samples_.size(), sample));
  for (std::size_t index = sample << kBlockShift; index < keys_.size(); index += kBlockMask + 1)
    samples_.push_back(keys_[index].value);
}

void ZnSetLongExAssist::BeforeSearch() {
  if (runs_.size() <= 1) return;
  extraWork_ += int64_t(runs_.size()) - 1;
  if (extraWork_ * 8 > GetCount()) Compact();
}

int ZnSetLongExAssist::Lookup(int32_t v) const {
  int first = 1;
  for (int32_t length : runs_) {
    if (int position = SearchRun(first, first + length - 1, v)) return position;
    first += length;
  }
  return 0;
}

void ZnSetLongExAssist::MergeTail(std::size_t fromRun) {
  if (fromRun + 1 >= runs_.size()) return;
  int first = 1;
  for (std::size_t r = 0; r < fromRun; ++r) first += runs_[r];
  std::vector<std::pair<int32_t, int32_t>> entries;  // (value, slot)
  std::vector<std::size_t> starts;
  for (std::size_t r = fromRun; r < runs_.size(); ++r) {
    starts.push_back(entries.size());
    for (int32_t k = 0; k < runs_[r]; ++k) {
      int32_t slot = At(first + int(entries.size()));
      entries.emplace_back(values_->At(slot), slot);
    }
  }
  // Merge from the back: the short runs first.
  for (std::size_t r = starts.size() - 1; r-- > 0;)
    std::inplace_merge(entries.begin() + long(starts[r]), entries.begin() + long(starts[r + 1]),
                       entries.end());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    Replace(first + int(k), entries[k].second);
    keys_[std::size_t(first - 1) + k] = Key{entries[k].first, entries[k].second};
  }
  runs_.resize(fromRun + 1);
  runs_.back() = int32_t(entries.size());
  Resample(first);
}

void ZnSetLongExAssist::Compact() {
  MergeTail(0);
  extraWork_ = 0;
}

bool ZnSetLongExAssist::Insert(int slot) {
  if (ZnListLongEx::Add(slot) == 0) return false;
  keys_.push_back(Key{values_->At(slot), int32_t(slot)});
  if (((keys_.size() - 1) & kBlockMask) == 0) samples_.push_back(keys_.back().value);
  runs_.push_back(1);
  // Binary-counter merging keeps at most log2(n) + 1 runs.
  while (runs_.size() >= 2 && runs_[runs_.size() - 2] <= runs_.back()) MergeTail(runs_.size() - 2);
  return true;
}

void ZnSetLongExAssist::Erase(int32_t v) {
  int position = Lookup(v);
  if (position == 0) return;
  // Close the gap; the run that held the entry becomes one shorter.
  int count = GetCount();
  for (int k = position; k < count; ++k) Replace(k, At(k + 1));
  ZnListLongEx::Remove(count);
  keys_.erase(keys_.begin() + (position - 1));
  Resample(position);
  int first = 1;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    if (position < first + runs_[r]) {
      if (--runs_[r] == 0) runs_.erase(runs_.begin() + long(r));
      break;
    }
    first += runs_[r];
  }
}

void ZnSetLongExAssist::Clear() {
  ZnListLongEx::Clear();
  runs_.clear();
  keys_.clear();
  samples_.clear();
  extraWork_ = 0;
}

std::size_t ZnSetLongExAssist::ObjectSize() const { return sizeof(*this); }

std::size_t ZnSetLongExAssist::StorageSize() const {
  return ZnListLongEx::StorageSize() + runs_.capacity() * sizeof(int32_t) +
         keys_.capacity() * sizeof(Key) + samples_.capacity() * sizeof(int32_t);
}

// ---- ZnSetLongEx ----------------------------------------------------------

ZnSetLongEx::ZnSetLongEx(int hint) : ZnListLongEx(hint), assist_(this) {}

int ZnSetLongEx::Find(int32_t v) const {
  if (v == 0) return 0;
  assist_.BeforeSearch();
  return SlotOf(v);
}

int ZnSetLongEx::SlotOf(int32_t v) const {
  int position = assist_.Lookup(v);
  return position ? assist_.SlotAt(position) : 0;
}

std::size_t ZnSetLongEx::ObjectSize() const { return sizeof(*this); }

std::size_t ZnSetLongEx::StorageSize() const {
  return ZnListLongEx::StorageSize() + assist_.StorageSize();
}

void ZnSetLongEx::Clear() {
  ZnListLongEx::Clear();
  assist_.Clear();
}

int ZnSetLongEx::Add(int32_t v) {
  if (v == 0) return 0;
  if (int slot = SlotOf(v)) return slot;
  int slot = ZnListLongEx::Add(v);
  if (slot == 0) return 0;
  if (!assist_.Insert(slot)) {
    ZnListLongEx::Remove(slot);
    return 0;
  }
  return slot;
}

int ZnSetLongEx::AddToFreeSlot(int32_t v) {
  if (v == 0) return 0;
  if (int slot = SlotOf(v)) return slot;
  int slot = ZnListLongEx::AddToFreeSlot(v);
  if (slot == 0) return 0;
  if (!assist_.Insert(slot)) {
    ZnListLongEx::Remove(slot);
    return 0;
  }
  return slot;
}

void ZnSetLongEx::Remove(int i) {
  int32_t v = Get(i);
  if (v != 0) assist_.Erase(v);
  ZnListLongEx::Remove(i);
}

void ZnSetLongEx::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  // Find both entries while the values still sit where the order says.
  int32_t a = At(i), b = At(j);
  int entryA = a ? assist_.Lookup(a) : 0;
  int entryB = b ? assist_.Lookup(b) : 0;
  ZnListLongEx::Swap(i, j);
  if (entryA) assist_.SetSlot(entryA, j);
  if (entryB) assist_.SetSlot(entryB, i);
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
