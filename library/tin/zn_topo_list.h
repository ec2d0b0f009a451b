// The slot list that holds a model's points, edges or shapes: 1-based ids
// with holes, like ZnList, but typed, with an inline look-up (the hot path of
// every topology operation), a stack of holes so that reuse costs no walk
// and no allocation, and Abandon for a bulk teardown whose objects live in
// frozen pools and need no one-by-one release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class ZnTopoList {
 public:
  ZnTopoList() = default;
  ZnTopoList(const ZnTopoList&) = delete;
  ZnTopoList& operator=(const ZnTopoList&) = delete;
  ~ZnTopoList() { Clear(); }

  T* Get(int i) const {
    return unsigned(i - 1) < items_.size() ? items_[std::size_t(i - 1)] : nullptr;
  }
  // Highest slot number in use (holes included).
  int GetCount() const { return int(items_.size()); }
  int CountItems() const { return live_; }

  // Stores the object in slot count + 1; the list holds a reference.
  int Add(T* object) {
    items_.push_back(object);
    object->AddRef();
    ++live_;
    return int(items_.size());
  }
  // Stores the object in a hole when there is one, else appends it.
  int AddToFreeSlot(T* object) {
    while (!holes_.empty()) {
      int32_t slot = holes_.back();
      holes_.pop_back();
      if (unsigned(slot - 1) < items_.size() && !items_[std::size_t(slot - 1)])
        return Store(slot, object);
    }
    return Add(object);
  }
  // Stores the object in slot `hint` when that is a hole, else as
  // AddToFreeSlot. The hole stays listed and is skipped when met.
  int AddAt(int hint, T* object) {
    if (unsigned(hint - 1) < items_.size() && !items_[std::size_t(hint - 1)])
      return Store(hint, object);
    return AddToFreeSlot(object);
  }
  // Empties slot i, releasing the object (`destroy`) or only dropping the
  // list's reference. The last slot's removal shortens the list.
  void Remove(int i, bool destroy) {
    T* object = Get(i);
    if (!object) return;
    items_[std::size_t(i - 1)] = nullptr;
    --live_;
    if (i == int(items_.size())) {
      items_.pop_back();
    } else {
      holes_.push_back(i);
    }
    if (destroy) {
      object->Release();
    } else {
      object->DropRef();
    }
  }
  // Puts the object of slot `from` into the empty slot `to` (the list's
  // reference goes with it); false when `from` is empty or `to` is taken.
  bool MoveSlot(int from, int to) {
    T* object = Get(from);
    if (!object || to < 1 || Get(to)) return false;
    if (std::size_t(to) > items_.size()) return false;
    items_[std::size_t(to - 1)] = object;
    items_[std::size_t(from - 1)] = nullptr;
    if (from == int(items_.size())) items_.pop_back();
    else holes_.push_back(from);
    return true;
  }
  // Points slot i at its object's new storage after the object was moved
  // bytewise (its reference count moved with it); false when i is empty.
  bool Relocate(int i, T* moved) {
    if (!Get(i) || !moved) return false;
    items_[std::size_t(i - 1)] = moved;
    return true;
  }
  // Drops empty slots at the end, so that the count is the highest id in
  // use; forgets the holes when none is left.
  void TrimTrailingHoles() {
    while (!items_.empty() && !items_.back()) items_.pop_back();
    if (live_ == int32_t(items_.size())) holes_.clear();
  }
  // Lowest non-empty slot above i; 0 when none.
  int Next(int i) const {
    if (i < 0) return 0;
    for (std::size_t s = std::size_t(i); s < items_.size(); ++s)
      if (items_[s]) return int(s) + 1;
    return 0;
  }
  int Prev(int i) const {
    if (i < 2 || i > int(items_.size())) return 0;
    for (int s = i - 2; s >= 0; --s)
      if (items_[std::size_t(s)]) return s + 1;
    return 0;
  }
  // Releases every object.
  void Clear() {
    for (T* object : items_)
      if (object) object->Release();
    Forget();
  }
  // Forgets every object without touching it: for objects whose pools are
  // about to be released whole.
  void Abandon() { Forget(); }
  std::size_t StorageSize() const {
    return items_.capacity() * sizeof(T*) + holes_.capacity() * sizeof(int32_t);
  }

 private:
  int Store(int slot, T* object) {
    items_[std::size_t(slot - 1)] = object;
    object->AddRef();
    ++live_;
    return slot;
  }
  void Forget() {
    items_.clear();
    holes_.clear();
    live_ = 0;
  }

  std::vector<T*> items_;
  std::vector<int32_t> holes_;
  int32_t live_ = 0;
};
