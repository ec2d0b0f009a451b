// Lines of outside text files for the importers and grid readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Lines of a file read in large pieces; a line longer than `limit` keeps
// its first `limit` characters (NUL bytes included).
class ImportLineReader {
 public:
  explicit ImportLineReader(std::FILE* file) : file_(file), buffer_(1 << 16) {}
  bool Next(std::string* line, std::size_t limit) {
    line->clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        pos_ = 0;
        if (end_ == 0) {
          if (any) ++number_;
          return any;
        }
      }
      any = true;
      const char* start = buffer_.data() + pos_;
      const void* nl = std::memchr(start, '\n', end_ - pos_);
      std::size_t take = nl ? std::size_t(static_cast<const char*>(nl) - start) : end_ - pos_;
      if (line->size() < limit) line->append(start, std::min(take, limit - line->size()));
      pos_ += take;
      if (nl) {
        ++pos_;
        ++number_;
        return true;
      }
    }
  }
  int64_t Number() const { return number_; }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  int64_t number_ = 0;
};
