// Slot lists of 32-bit values. Slots are numbered from 1; a slot holding 0
// is a hole that iteration skips, and removing a value never moves the
// others, so slot numbers can be handed out as identifiers.
#pragma once

#include <cstddef>
#include <cstdint>

class ZnListLong {
 public:
  explicit ZnListLong(int capacity = 0);
  ZnListLong(const ZnListLong&) = delete;
  ZnListLong& operator=(const ZnListLong&) = delete;
  virtual ~ZnListLong();

  // Lowest non-empty slot above i (Next(0) is the first); 0 when none or i < 0.
  virtual int Next(int i) const;
  // Highest non-empty slot below i, for i in 2..count; 0 otherwise.
  virtual int Prev(int i) const;
  // The value in slot i; 0 outside 1..count.
  virtual int32_t Get(int i) const;
  // Stores v in slot count + 1 and returns that number (0 when the storage
  // cannot grow).
  virtual int Add(int32_t v);
  // Stores v in the lowest empty slot, or appends it when there is none.
  virtual int AddToFreeSlot(int32_t v);
  // Empties slot i; count drops by one only when i was the last slot.
  virtual void Remove(int i);
  // First slot holding v (never a hole); 0 when absent.
  virtual int Find(int32_t v) const;
  // Number of non-empty slots.
  virtual int CountItems() const;
  virtual std::size_t ObjectSize() const;
  virtual std::size_t StorageSize() const;
  // Exchanges two slots; nothing when either is outside 1..count.
  virtual void Swap(int i, int j);
  // count = 0; the storage stays allocated.
  virtual void Clear();

  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  // Overwrites the value of an existing slot (1..count); false outside.
  bool Replace(int i, int32_t v) {
    if (!InRange(i)) return false;
    items_[i - 1] = v;
    return true;
  }

 protected:
  // Makes room for slot count + 1; false when the storage cannot grow.
  bool GrowForOneMore();
  bool InRange(int i) const { return i >= 1 && i <= count_; }

  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t* items_ = nullptr;
};

// A ZnListLong with a read position kept by its users.
class ZnQueueLong : public ZnListLong {
 public:
  explicit ZnQueueLong(int capacity = 0) : ZnListLong(capacity) {}
  std::size_t ObjectSize() const override;
  // Also resets the head.
  void Clear() override;

  int GetHead() const { return head_; }
  void SetHead(int head) { head_ = head; }

 private:
  int32_t head_ = 0;
};

// A ring of the last values added. Slot 1 is the oldest value kept, slot
// count the newest. The storage grows (by max(capacity / 3, 3)) only while
// the capacity is below the limit; after that the oldest value is
// overwritten.
class ZnStackLong : public ZnListLong {
 public:
  explicit ZnStackLong(int capacity = 0) : ZnListLong(capacity) {}

  int Next(int i) const override;
  int Prev(int i) const override;
  int32_t Get(int i) const override;
  // Returns the new count (the newest value's slot).
  int Add(int32_t v) override;
  // A ring has no free slot to fill: the same as Add.
  int AddToFreeSlot(int32_t v) override;
  // Empties slot i; removing the newest also drops it from the ring.
  void Remove(int i) override;
  int Find(int32_t v) const override;
  int CountItems() const override;
  std::size_t ObjectSize() const override;
  void Swap(int i, int j) override;
  void Clear() override;

  // Overwrites slot i (1..count) of the ring; false outside.
  bool Replace(int i, int32_t v) {
    if (!InRange(i)) return false;
    items_[StorageIndex(i)] = v;
    return true;
  }
  int GetLimit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }

 private:
  // Index into items_ of slot i (1..count).
  int StorageIndex(int i) const { return (oldest_ - 1 + i - 1) % capacity_; }
  int32_t newest_ = 0;  // storage slot (1-based) of the newest value, 0 when empty
  int32_t oldest_ = 0;  // storage slot of the oldest value
  int32_t limit_ = 3;
};
