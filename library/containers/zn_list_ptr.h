// A slot list of pointers with an ordered map from each pointer to the
// lowest slot holding it, so that Find costs a map look-up instead of a walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class ZnListPtr {
 public:
  explicit ZnListPtr(int capacity = 0);
  ZnListPtr(const ZnListPtr&) = delete;
  ZnListPtr& operator=(const ZnListPtr&) = delete;
  virtual ~ZnListPtr();

  virtual int Next(int i) const;
  virtual int Prev(int i) const;
  virtual void* Get(int i) const;
  virtual int Add(void* p);
  virtual int AddToFreeSlot(void* p);
  // Empties slot i; a copy of the pointer in another slot takes over its map
  // entry.
  virtual void Remove(int i);
  // Lowest slot holding p, from the map, or by walking the slots with
  // `linear` set; 0 when absent (or p is null).
  virtual int Find(void* p, bool linear = false) const;
  virtual int CountItems() const;
  virtual std::size_t ObjectSize() const;
  virtual std::size_t StorageSize() const;
  virtual void Swap(int i, int j);
  // Also empties the map.
  virtual void Clear();
  // Maps p to the lowest slot holding it (or unmaps it when none does), by
  // walking the slots.
  virtual void Reindex(void* p);
  // Drops p's map entry when it names slot i; true when it did.
  virtual bool Unmap(int i, void* p);
  // Appends p, then swaps it down slot by slot to position i (1..count + 1);
  // returns the slot it ends in.
  virtual int Insert(int i, void* p);

  int GetCount() const { return count_; }

 private:
  struct Entry {
    int32_t slot;    // lowest slot holding the pointer
    int32_t copies;  // slots holding it
  };
  bool InRange(int i) const { return i >= 1 && i <= count_; }
  bool GrowForOneMore();
  // Bookkeeping for p stored into slot i / taken out of slot i.
  void NoteStored(void* p, int i);
  void NoteTaken(void* p, int i);

  int32_t capacity_ = 0;
  int32_t count_ = 0;
  void** items_ = nullptr;
  std::map<void*, Entry> map_;
};
