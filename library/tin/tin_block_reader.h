// The bytes of a binary surface file, read in large blocks so that records
// are decoded straight from memory: one fread per block instead of a
// buffered-stream call (and its byte-by-byte copy) per field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

class TinBlockReader {
 public:
  // Larger than any record (a tag, a length byte and up to 255 bytes).
  static constexpr std::size_t kBlock = std::size_t(1) << 20;

  // The file stays the caller's. `size` (0 when unknown) only keeps the
  // block of a small file small.
  TinBlockReader(std::FILE* file, long size)
      : file_(file),
        capacity_(size > 0 && std::size_t(size) < kBlock ? std::max<std::size_t>(std::size_t(size), 512) : kBlock),
        block_(new uint8_t[capacity_]) {}

  // `n` bytes at the read position, or null when the file ends first; `got`
  // is how many were consumed either way (all that was left on a short read).
  const uint8_t* Take(std::size_t n, std::size_t* got) {
    if (n > capacity_) n = capacity_;  // never asked for: records are shorter
    if (end_ - begin_ < n) Fill(n);
    const uint8_t* at = block_.get() + begin_;
    std::size_t available = end_ - begin_;
    if (available < n) {
      *got = available;
      begin_ = end_;
      return nullptr;
    }
    *got = n;
    begin_ += n;
    return at;
  }
  // True when every byte of the file was consumed.
  bool AtEnd() {
    if (begin_ < end_) return false;
    Fill(1);
    return begin_ == end_;
  }
  // True when at least `n` bytes remain, reading ahead if needed.
  bool Has(std::size_t n) {
    if (end_ - begin_ < n) Fill(n);
    return end_ - begin_ >= n;
  }

 private:
  void Fill(std::size_t n) {
    if (eof_) return;
    // The unread tail (shorter than a record) moves to the front.
    std::size_t left = end_ - begin_;
    if (left) std::memmove(block_.get(), block_.get() + begin_, left);
    begin_ = 0;
    end_ = left;
    while (end_ < n && !eof_) {
      std::size_t read = std::fread(block_.get() + end_, 1, capacity_ - end_, file_);
      end_ += read;
      if (read == 0) eof_ = true;
    }
  }

  std::FILE* file_;
  std::size_t capacity_;
  std::unique_ptr<uint8_t[]> block_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};
