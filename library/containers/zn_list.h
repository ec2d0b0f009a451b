// Slot lists of library objects. A list holds one reference to each object
// it stores; removing an object either releases it (destroying it when no
// one else holds it) or only detaches it, leaving it to its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "containers/zn_object.h"

class ZnListBase {
 public:
  ZnListBase() = default;
  ZnListBase(const ZnListBase&) = delete;
  ZnListBase& operator=(const ZnListBase&) = delete;
  virtual ~ZnListBase() = default;

  // The first non-empty slot (0 when none): where an iteration starts.
  virtual int First() const;
  // Lowest slot whose object has this id; 0 when none.
  virtual int FindById(int32_t id) const;
  // Lowest slot whose object's name equals `name` ignoring case; 0 when none.
  virtual int FindByName(const char* name) const;
  virtual int CountItems() const;
  // The n-th non-empty item (n from 1); null when there are fewer.
  virtual ZnObject* GetNth(int n) const;
  virtual std::size_t ObjectSize() const = 0;
  virtual std::size_t StorageSize() const = 0;
  // Releases every object; count = 0.
  virtual void Clear() = 0;
  virtual int Add(ZnObject* object) = 0;
  virtual int AddToFreeSlot(ZnObject* object) = 0;
  // Empties slot i, releasing the object (`destroy`) or only detaching it.
  virtual void Remove(int i, bool destroy) = 0;
  virtual ZnObject* Get(int i) const = 0;
  virtual int Next(int i) const;
  virtual int Prev(int i) const;
  virtual void Swap(int i, int j) = 0;

  int GetCount() const { return count_; }

 protected:
  bool InRange(int i) const { return i >= 1 && i <= count_; }
  static void Let(ZnObject* object, bool destroy);
  int32_t count_ = 0;
};

// Objects in blocks of 65536 slots, grown block by block. The first two
// slots live in the list object itself until a third is needed: most lists
// of a model (an edge's shapes) hold one or two objects, and millions of
// them would otherwise cost two heap blocks each.
class ZnList : public ZnListBase {
 public:
  explicit ZnList(int hint = 0);
  ~ZnList() override;

  int CountItems() const override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  void Clear() override;
  int Add(ZnObject* object) override;
  int AddToFreeSlot(ZnObject* object) override;
  void Remove(int i, bool destroy) override;
  ZnObject* Get(int i) const override;
  int Next(int i) const override;
  void Swap(int i, int j) override;

  // Keeps an index of the empty slots, so that AddToFreeSlot need not walk
  // (the slots move to the heap for it).
  void EnableSlotReuse(bool enable);
  // Heap blocks in use: 0 while the slots fit in the list object.
  int GetBlockCount() const { return blockCount_; }

 private:
  static constexpr int kShift = 16;
  static constexpr uint32_t kMask = (1u << kShift) - 1;
  static constexpr int kInlineSlots = 2;
  struct Block {
    ZnObject** items;
    int32_t capacity;
  };
  struct Heap {
    Block* table;
    std::set<int32_t>* freeSlots;  // owned; null without the reuse index
  };
  bool IsInline() const { return blockCount_ == 0; }
  std::set<int32_t>* FreeSlots() const { return IsInline() ? nullptr : heap_.freeSlots; }
  ZnObject*& SlotRef(int i) const;
  bool Store(int i, ZnObject* object);
  // Moves the inline slots into a first heap block.
  bool Spill();
  void NoteEmpty(int i, bool empty);

  // Declared first so that it takes the base's tail padding.
  int32_t blockCount_ = 0;  // 0: the slots are inline
  int32_t empties_ = 0;     // empty slots in 1..count
  int32_t hint_;
  // The inline slots and the heap's table share their storage: a list of
  // an edge of a solid model is one of millions.
  union {
    mutable ZnObject* inline_[kInlineSlots] = {};
    Heap heap_;
  };
};

// Objects in one contiguous vector.
class StlList : public ZnListBase {
 public:
  ~StlList() override;

  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  void Clear() override;
  int Add(ZnObject* object) override;
  int AddToFreeSlot(ZnObject* object) override;
  void Remove(int i, bool destroy) override;
  ZnObject* Get(int i) const override;
  void Swap(int i, int j) override;

 protected:
  std::vector<ZnObject*> items_;
};

// A StlList with a map from name (ignoring case) to the lowest slot holding
// an object of that name. Names are read when objects are stored.
class MappedStlList : public StlList {
 public:
  int FindByName(const char* name) const override;
  std::size_t ObjectSize() const override;
  void Clear() override;
  int Add(ZnObject* object) override;
  int AddToFreeSlot(ZnObject* object) override;
  void Remove(int i, bool destroy) override;
  void Swap(int i, int j) override;

 private:
  void Map(int slot);
  void Reindex(const std::string& key);
  std::map<std::string, int32_t> names_;
};
