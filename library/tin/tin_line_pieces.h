// The lines of a text surface file in the pieces the text readers take
// them in: what fgets with a 255-byte buffer returns, call after call (at
// most 254 bytes, up to and including a newline), read from the file in
// blocks of 1 MiB; and the record tags of a piece. A text load spent about
// a tenth of its time in fgets and in the searches of each piece for its
// newline and its three tags.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

class TinLinePieces {
 public:
  static constexpr std::size_t kPieceLength = 254;

  // Pieces from the file's current position on.
  explicit TinLinePieces(std::FILE* file) : file_(file), block_(kBlock + 1) {
    long at = std::ftell(file);
    position_ = at < 0 ? 0 : at;
  }

  // The next piece, NUL-terminated, and its length up to its first NUL
  // (what the string functions see of it); false at the end of the file.
  // The piece holds until the next call.
  bool Next(const char*& piece, std::size_t& length) {
    Restore();
    if (end_ - begin_ < kPieceLength && !ended_) Refill();
    if (begin_ == end_) return false;
    char* start = block_.data() + begin_;
    std::size_t available = end_ - begin_;
    std::size_t limit = available < kPieceLength ? available : kPieceLength;
    const void* newline = std::memchr(start, '\n', limit);
    std::size_t taken = newline ? std::size_t(static_cast<const char*>(newline) - start) + 1 : limit;
    begin_ += taken;
    position_ += long(taken);
    // The byte after the piece (the next piece's first, or the spare byte
    // at the block's end) holds the terminator until the next call.
    cut_ = block_.data() + begin_;
    saved_ = *cut_;
    *cut_ = '\0';
    piece = start;
    const void* zero = std::memchr(start, '\0', taken);
    length = zero ? std::size_t(static_cast<const char*>(zero) - start) : taken;
    return true;
  }

  // Where ftell would say the file stands after the last piece.
  long Position() const { return position_; }

 private:
  static constexpr std::size_t kBlock = std::size_t(1) << 20;

  void Restore() {
    if (cut_) *cut_ = saved_;
    cut_ = nullptr;
  }
  void Refill() {
    std::size_t kept = end_ - begin_;
    std::memmove(block_.data(), block_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    std::size_t got = std::fread(block_.data() + end_, 1, kBlock - end_, file_);
    end_ += got;
    if (got == 0) ended_ = true;
  }

  std::FILE* file_;
  std::vector<char> block_;
  std::size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
  long position_ = 0;
  char* cut_ = nullptr;
  char saved_ = 0;
};

// The first "PNT,", "EDG," and "TRI," of a piece of `length` bytes (null
// when absent), as three strstr calls would find them, in one pass over
// its commas.
struct TinTextTags {
  const char* point = nullptr;
  const char* edge = nullptr;
  const char* triangle = nullptr;
};

inline TinTextTags FindTinTextTags(const char* piece, std::size_t length) {
  TinTextTags tags;
  if (length < 4) return tags;
  const char* end = piece + length;
  for (const char* from = piece + 3; from < end;) {
    const char* comma = static_cast<const char*>(std::memchr(from, ',', std::size_t(end - from)));
    if (!comma) break;
    const char* tag = comma - 3;
    if (!tags.point && std::memcmp(tag, "PNT", 3) == 0) tags.point = tag;
    else if (!tags.edge && std::memcmp(tag, "EDG", 3) == 0) tags.edge = tag;
    else if (!tags.triangle && std::memcmp(tag, "TRI", 3) == 0) tags.triangle = tag;
    from = comma + 1;
  }
  return tags;
}
