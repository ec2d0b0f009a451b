// Small text helpers: the wide form of a narrow name for the platform's wide
// calls, in a reference-counted array that copies cheaply.
#pragma once

#include <cstdint>

// Shares one new[] array of UTF-16 units; the last reference deletes it.
class counted_str_ptr {
 public:
  // Takes ownership of `array` (allocated with new[]; may be null).
  explicit counted_str_ptr(char16_t* array = nullptr);
  counted_str_ptr(const counted_str_ptr& other);
  counted_str_ptr& operator=(const counted_str_ptr& other);
  virtual ~counted_str_ptr();

  const char16_t* get() const { return block_ ? block_->array : nullptr; }
  operator const char16_t*() const { return get(); }
  // References to the array (0 when there is none).
  int32_t use_count() const { return block_ ? block_->references : 0; }

 private:
  struct Block {
    char16_t* array;
    int32_t references;
  };
  void Drop();
  Block* block_ = nullptr;
};

// The first `byteCount` bytes of `text` (ANSI code page) as a terminated
// UTF-16 array of at most byteCount units. Bytes that do not convert become
// U+FFFD each, so a name never silently turns empty; a null text or a
// negative count gives the empty text.
counted_str_ptr ToWide(const char* text, int byteCount);
