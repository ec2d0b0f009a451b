// Numbers of a text line read one by one, as the scanf conversions of the
// text readers would (leading blanks skipped), but without their undefined
// results on overflow: an integer out of range reads as the largest one of
// its sign, which names no record.
#pragma once

#include <cstdint>
#include <cstdlib>

class LineFields {
 public:
  explicit LineFields(const char* text) : at_(text) {}
  bool Integer(int64_t& out) {
    char* end;
    long long v = std::strtoll(at_, &end, 10);
    if (end == at_) return false;
    out = v;
    at_ = end;
    return true;
  }
  bool Real(double& out) {
    char* end;
    double v = std::strtod(at_, &end);
    if (end == at_) return false;
    out = v;
    at_ = end;
    return true;
  }
  bool Comma() {
    if (*at_ != ',') return false;
    ++at_;
    return true;
  }
  // Skips one character, whatever it is (a line's type letter).
  bool Skip() {
    if (!*at_) return false;
    ++at_;
    return true;
  }

 private:
  const char* at_;
};
