// A growable byte block that the record forms are written into and read from.
#pragma once

#include <cstdint>

#include "qs_string/qs_string.h"

class ZnMemBlob {
 public:
  ZnMemBlob() = default;
  ZnMemBlob(const ZnMemBlob&) = delete;
  ZnMemBlob& operator=(const ZnMemBlob&) = delete;
  virtual ~ZnMemBlob();

  // Appends n bytes; 1, or 0 when memory runs out or the length would pass
  // 32 bits (the blob then stays as it was). A 0 byte always follows the data.
  int Append(const void* bytes, std::uint32_t n);
  // An item header with the tag and data length 0.
  int AppendItem(std::uint8_t tag);
  // An item header with strlen(text), then the text; nothing for a null text.
  int AppendTextItem(const char* text, std::uint8_t tag);
  // out = bytes offset..offset+n-1 when they lie inside the data, else "".
  void CopyOut(std::uint32_t offset, std::uint32_t n, qsString& out) const;
  // The data, terminated; null only when memory runs out.
  char* GetData();
  // Zero-fills the used bytes and sets the length to 0, keeping the block.
  void Reset();

  std::uint32_t GetLength() const { return length_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  // Read-only view without the terminating step; null when there is no block.
  const char* PeekData() const { return data_; }
  // Keeps bytes offset..offset+n-1, moved to the front (clamped to the data);
  // the freed bytes are zero-filled.
  void KeepRange(std::uint32_t offset, std::uint32_t n);

 private:
  int Reserve(std::uint64_t needed);
  // Reallocates to size bytes (at least needed, at most 32 bits).
  int Resize(std::uint64_t size, std::uint64_t needed);

  std::uint32_t capacity_ = 0;
  std::uint32_t length_ = 0;
  char* data_ = nullptr;
};

// Item tags of the record binary form.
enum ZnRecordItemTag : std::uint8_t {
  kItemRecordStart = 1,
  kItemRecordEnd = 2,
  kItemValueName = 3,
  kItemValueEnd = 4,
  kItemRecordId = 5,
  kItemValueType = 6,
  kItemValueText = 7,
  kItemRecordType = 8,
};

// Bytes of an item header: the tag and a 32-bit little-endian data length.
constexpr std::uint32_t kItemHeaderSize = 5;
