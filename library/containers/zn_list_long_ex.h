// Slot lists of 32-bit values for large counts. ZnListLongEx keeps its slots
// in blocks of 65536 (a table of blocks, each grown on its own), so growing
// never copies more than one block; StlListLongEx is the same list over one
// contiguous vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZnListLongExBase {
 public:
  ZnListLongExBase() = default;
  ZnListLongExBase(const ZnListLongExBase&) = delete;
  ZnListLongExBase& operator=(const ZnListLongExBase&) = delete;
  virtual ~ZnListLongExBase() = default;

  // First slot holding v (never a hole); 0 when absent.
  virtual int Find(int32_t v) const = 0;
  virtual std::size_t ObjectSize() const = 0;
  virtual std::size_t StorageSize() const = 0;
  virtual int CountItems() const = 0;
  // count = 0; the storage stays allocated.
  virtual void Clear() = 0;
  virtual int Next(int i) const = 0;
  virtual int Prev(int i) const = 0;
  virtual int32_t Get(int i) const = 0;
  virtual int Add(int32_t v) = 0;
  virtual int AddToFreeSlot(int32_t v) = 0;
  virtual void Remove(int i) = 0;
  virtual void Swap(int i, int j) = 0;

  // Highest slot number in use.
  int GetCount() const { return count_; }

 protected:
  bool InRange(int i) const { return i >= 1 && i <= count_; }
  int32_t count_ = 0;
};

class ZnListLongEx : public ZnListLongExBase {
 public:
  // `hint`: the expected block size; blocks grow in steps of max(hint / 4, 3).
  explicit ZnListLongEx(int hint = 0) : ZnListLongEx(hint, 16) {}
  ~ZnListLongEx() override;

  int Find(int32_t v) const override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  int CountItems() const override;
  void Clear() override;
  int Next(int i) const override;
  int Prev(int i) const override;
  int32_t Get(int i) const override;
  int Add(int32_t v) override;
  int AddToFreeSlot(int32_t v) override;
  void Remove(int i) override;
  void Swap(int i, int j) override;
  // Slot number <-> (block, offset in block), both 0-based.
  virtual void SplitSlot(int slot, int* block, int* offset) const;
  virtual int JoinSlot(int block, int offset) const;

  // Overwrites an existing slot (1..count); false outside.
  bool Replace(int i, int32_t v) { return InRange(i) && Store(i, v); }
  // The value of slot i, which must be in 1..count.
  int32_t At(int i) const {
    unsigned index = unsigned(i - 1);
    return table_[index >> shift_].items[index & mask_];
  }
  int GetBlockCount() const { return blockCount_; }
  int GetBlockCapacity(int block) const {
    return block >= 0 && block < blockCount_ ? table_[block].capacity : 0;
  }

 protected:
  // `shift`: log2 of the slots per block.
  ZnListLongEx(int hint, int shift);
  // Writes slot i, growing the table or the block when needed.
  bool Store(int i, int32_t v);

 private:
  struct Block {
    int32_t* items;
    int32_t used;      // non-empty slots
    int32_t capacity;  // slots allocated
  };
  Block* table_ = nullptr;
  int32_t blockCount_ = 0;
  int32_t hint_;
  int shift_;
  uint32_t mask_;
};

class StlListLongEx : public ZnListLongExBase {
 public:
  StlListLongEx() = default;

  int Find(int32_t v) const override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  int CountItems() const override;
  void Clear() override;
  int Next(int i) const override;
  int Prev(int i) const override;
  int32_t Get(int i) const override;
  int Add(int32_t v) override;
  int AddToFreeSlot(int32_t v) override;
  void Remove(int i) override;
  void Swap(int i, int j) override;

 protected:
  std::vector<int32_t> items_;
};
