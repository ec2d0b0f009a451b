/*
 * Manages a malloc'd byte block with a 32-bit length and capacity. Appends keep a 0 byte after the
 * data, growth goes through Reserve and then Resize, and the item helpers write the tagged headers
 * that the binary record reader walks.
 */
#include "unirecord/mem_blob.h"

#include <cstdlib>
#include <cstring>
#include <string>

ZnMemBlob::~ZnMemBlob() { std::free(data_); }

// Grows the block to floor(needed * 3 / 2) bytes when fewer than needed are
// there; the new space is zero-filled.
int ZnMemBlob::Reserve(std::uint64_t needed) {
  if (data_ && capacity_ >= needed) return 1;
  // Example: needed 11 gives a 16-byte block, so most later appends need no realloc.
  return Resize(needed * 3 / 2, needed);
}

int ZnMemBlob::Resize(std::uint64_t size, std::uint64_t needed) {
  // When half again would pass 32 bits the size is capped, and only a need above 32 bits fails.
  if (size > UINT32_MAX) size = UINT32_MAX;
  if (size < needed) return 0;
  char* grown = static_cast<char*>(std::realloc(data_, size));
  if (!grown) return 0;
  // realloc leaves the new tail undefined, so it is zeroed; a shrink zeroes nothing.
  std::uint32_t old = data_ ? capacity_ : 0;
  if (old > size) old = std::uint32_t(size);
  std::memset(grown + old, 0, size - old);
  data_ = grown;
  capacity_ = std::uint32_t(size);
  return 1;
}

int ZnMemBlob::Append(const void* bytes, std::uint32_t n) {
  // The extra byte is for the terminating 0.
  std::uint64_t needed = std::uint64_t(length_) + n + 1;
  if (needed > UINT32_MAX) return 0;
  // Bytes from this blob's own block must be found again after it moves.
  const char* from = static_cast<const char*>(bytes);
  bool own = data_ && from >= data_ && from < data_ + capacity_;
  std::size_t ownOffset = own ? std::size_t(from - data_) : 0;
  if (!Reserve(needed)) return 0;
  // realloc may have moved the block, so a source inside it is re-based on the new address.
  if (own) from = data_ + ownOffset;
  if (n) std::memmove(data_ + length_, from, n);
  length_ += n;
  data_[length_] = 0;
  return 1;
}

int ZnMemBlob::AppendItem(std::uint8_t tag) {
  std::uint8_t header[kItemHeaderSize] = {tag, 0, 0, 0, 0};
  return Append(header, kItemHeaderSize);
}

int ZnMemBlob::AppendTextItem(const char* text, std::uint8_t tag) {
  if (!text) return 1;
  std::size_t n = std::strlen(text);
  // The header's length field holds 32 bits.
  if (n > UINT32_MAX - kItemHeaderSize) return 0;
  std::uint8_t header[kItemHeaderSize] = {tag, std::uint8_t(n), std::uint8_t(n >> 8),
                                          std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
  // Reserve both parts first, so that a failure leaves the blob as it was.
  if (!Reserve(std::uint64_t(length_) + kItemHeaderSize + n + 1)) return 0;
  return Append(header, kItemHeaderSize) && Append(text, std::uint32_t(n));
}

void ZnMemBlob::CopyOut(std::uint32_t offset, std::uint32_t n, qsString& out) const {
  if (!data_ || std::uint64_t(offset) + n > length_) {
    out = "";
    return;
  }
  std::string copy(data_ + offset, n);
  out = copy.c_str();
}

char* ZnMemBlob::GetData() {
  // Room is made for the terminator even when nothing was ever appended.
  if (!data_ || capacity_ <= length_ + std::uint64_t(1)) {
    std::uint64_t needed = std::uint64_t(length_) + 1;
    if (!Resize(needed * 3 / 2, needed)) return nullptr;
  }
  data_[length_] = 0;
  return data_;
}

void ZnMemBlob::Reset() {
  if (data_) std::memset(data_, 0, length_);
  length_ = 0;
}

void ZnMemBlob::KeepRange(std::uint32_t offset, std::uint32_t n) {
  if (!data_) return;
  if (offset > length_) offset = length_;
  if (n > length_ - offset) n = length_ - offset;
  // Example: length 10, offset 4 and n 100 clamp n to 6; bytes 4..9 move to 0..5 and bytes 6..9
  // become 0.
  if (offset) std::memmove(data_, data_ + offset, n);
  std::memset(data_ + n, 0, length_ - n);
  length_ = n;
}
