// Numbers of a text line read one by one, as the scanf conversions of the
// text readers would (leading blanks skipped), but without their undefined
// results on overflow: an integer out of range reads as the largest one of
// its sign, which names no record.
//
// Both read exactly what strtoll and strtod (base 10, the "C" locale) read;
// the common forms are converted here because the library calls spend most
// of a text load's parsing time on locale and range handling.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>

class LineFields {
 public:
  explicit LineFields(const char* text) : at_(text) {}
  bool Integer(int64_t& out) {
    const char* p = SkipBlanks(at_);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) return false;
    // Accumulated as a negative number: its range holds the most negative.
    int64_t v = 0;
    bool overflow = false;
    for (; IsDigit(*p); ++p) {
      int digit = *p - '0';
      if (v < (INT64_MIN + digit) / 10) overflow = true;
      if (!overflow) v = v * 10 - digit;
    }
    if (overflow) out = negative ? INT64_MIN : INT64_MAX;
    else if (negative) out = v;
    else out = v == INT64_MIN ? INT64_MAX : -v;
    at_ = p;
    return true;
  }
  bool Real(double& out) {
    const char* p = SkipBlanks(at_);
    const char* digits = p + (*p == '-' || *p == '+');
    // Plain decimal numbers here; hexadecimal, infinity, nan and results out
    // of range go to strtod.
    if (IsDigit(*digits) || (*digits == '.' && IsDigit(digits[1]))) {
      if (!(digits[0] == '0' && (digits[1] | 0x20) == 'x')) {
        const char* last = digits;
        while (IsDigit(*last) || *last == '.' || *last == 'e' || *last == 'E' || *last == '+' || *last == '-')
          ++last;
        double v;
        auto [end, error] = std::from_chars(digits, last, v, std::chars_format::general);
        if (error == std::errc()) {
          out = *p == '-' ? -v : v;
          at_ = end;
          return true;
        }
      }
    }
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
  // Where the next field starts.
  const char* Position() const { return at_; }
  // Skips one character, whatever it is (a line's type letter).
  bool Skip() {
    if (!*at_) return false;
    ++at_;
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static const char* SkipBlanks(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    return p;
  }
  const char* at_;
};
