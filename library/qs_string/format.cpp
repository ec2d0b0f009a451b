/*
 * Formats printf-style text into a FormatSink, which is a caller's block that is either cut at its
 * size or, given a reallocation function, replaced by a growing heap block. FormatToSink walks the
 * format and parses flags, width, precision and the l or ll size into a Conversion. It passes each
 * argument to PutInteger, PutFloat, PutQuoted or PutPadded, all of which write through Put. The
 * sink's total counts every byte offered, even those that did not fit, and FormatToSink returns
 * how far it grew during the call. FormatToHeap, FormatV and Trace start from a stack block of
 * kInitialBlock bytes.
 */
#include "qs_string/format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/debug_output.h"

namespace {

// The width and numeric precision caps keep PutInteger and PutFloat inside their fixed stack
// buffers. kMaxValueDigits limits the significant digits PutFloat draws from a value, and
// kExponentLimit stops its normalising loops.
constexpr int kMaxWidth = 990;
constexpr int kMaxPrecision = 960;
constexpr int kMaxValueDigits = 16;
constexpr int kExponentLimit = 350;
constexpr std::size_t kInitialBlock = 1000;

// Appends n bytes and a terminator. total grows before the failure check, so it also counts bytes
// that are dropped.
void Put(FormatSink& sink, const char* bytes, std::size_t n) {
  if (n == 0) return;
  sink.total += n;
  if (sink.failed) return;
  if (sink.used + n + 1 > sink.allocated) {
    if (sink.reallocate) {
      // This leaves room for twice n past used, so a run of small appends does not regrow every
      // time: used 1000 and n 50 ask for 1101.
      std::size_t size = sink.used + 2 * n + 1;
      char* block;
      // The caller's block did not come from the reallocator, so the first growth takes a fresh
      // block and copies into it; later growth reallocates the heap block.
      if (sink.text == sink.initialBlock) {
        block = static_cast<char*>(sink.reallocate(nullptr, size));
        if (block) std::memcpy(block, sink.text, sink.used);
      } else {
        block = static_cast<char*>(sink.reallocate(sink.text, size));
      }
      if (!block) {
        sink.failed = true;
        return;
      }
      sink.text = block;
      sink.allocated = size;
    } else {
      // A fixed block is filled to one byte short of its size, keeping room for the terminator:
      // allocated 10, used 7 and n 5 copy 2 bytes and end at index 9. A zero-sized block takes
      // nothing.
      if (sink.allocated == 0) return;
      n = sink.allocated - 1 - sink.used;
    }
  }
  std::memcpy(sink.text + sink.used, bytes, n);
  sink.used += n;
  sink.text[sink.used] = 0;
}

// Writes count copies through a 64-byte run, so no count needs an allocation; zero or a negative
// count writes nothing.
void PutRepeated(FormatSink& sink, char c, int count) {
  char run[64];
  std::memset(run, c, sizeof run);
  while (count > 0) {
    int n = count < int(sizeof run) ? count : int(sizeof run);
    Put(sink, run, std::size_t(n));
    count -= n;
  }
}

// Emits `body` padded to `width` on the left or right.
void PutPadded(FormatSink& sink, const char* body, std::size_t n, int width, bool left) {
  int fill = width > int(n) ? width - int(n) : 0;
  if (!left) PutRepeated(sink, ' ', fill);
  Put(sink, body, n);
  if (left) PutRepeated(sink, ' ', fill);
}

// Precision -1 means none was given; longLong marks the ll size.
struct Conversion {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;
  bool longLong = false;
};

char SignChar(bool negative, const Conversion& c) {
  if (negative) return '-';
  if (c.plus) return '+';
  if (c.space) return ' ';
  return 0;
}

void PutInteger(FormatSink& sink, const Conversion& c, char type, std::uint64_t magnitude,
                bool negative) {
  // Base 16 serves x, X and p, base 8 serves o, and base 10 the rest; every set except x's has
  // uppercase letters.
  int base = type == 'o' ? 8 : (type == 'x' || type == 'X' || type == 'p') ? 16 : 10;
  const char* digitSet =
      (type == 'x') ? "0123456789abcdef" : "0123456789ABCDEF";
  char digits[kMaxWidth + 80];  // the '0' flag may raise the precision to the width
  int n = 0;
  do {
    digits[n++] = digitSet[magnitude % unsigned(base)];
    magnitude /= unsigned(base);
  } while (magnitude);
  // Only d and i show a sign or honour the + and space flags.
  char sign = (type == 'd' || type == 'i') ? SignChar(negative, c) : 0;
  // Capped first, then raised by the '0' flag to the (capped) width.
  int precision = c.precision > kMaxPrecision ? kMaxPrecision : c.precision;
  // The '0' flag pads by raising the digit count: width 6 with -42 gives precision 5 and "-00042".
  if (c.zero && precision < c.width - (sign ? 1 : 0)) precision = c.width - (sign ? 1 : 0);
  while (n < precision) digits[n++] = '0';
  // digits[] holds the number reversed; build the body forwards.
  char body[kMaxWidth + 100];
  int len = 0;
  if (sign) body[len++] = sign;
  // A value whose digits are all '0' (zero, or zero padded by precision) gets no alternate prefix.
  bool zeroValue = n > 0 && [&] {
    for (int i = 0; i < n; ++i)
      if (digits[i] != '0') return false;
    return true;
  }();
  if (c.alternate && !zeroValue) {
    if (type == 'o') {
      // With octal, '#' adds a leading zero only when padding has not already put one there.
      if (digits[n - 1] != '0') body[len++] = '0';
    } else if (type == 'x' || type == 'p') {
      body[len++] = '0', body[len++] = 'x';
    } else if (type == 'X') {
      body[len++] = '0', body[len++] = 'X';
    }
  }
  for (int i = n - 1; i >= 0; --i) body[len++] = digits[i];
  PutPadded(sink, body, std::size_t(len), c.width, c.left);
}

// Scales the value to one digit before the point plus a decimal exponent, then reads digits off it
// one at a time.
void PutFloat(FormatSink& sink, const Conversion& c, char type, double value) {
  int precision = c.precision < 0 ? 6 : c.precision;
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  bool general = type == 'g' || type == 'G';
  // For g the precision counts significant digits, and one of them is the digit before the point.
  if (general && precision > 0) --precision;
  // Only values below zero get the '-': negative zero prints as zero.
  bool negative = value < 0;
  if (negative) value = -value;
  char sign = SignChar(negative, c);

  int exponent = 0;
  bool outOfRange = std::isnan(value);
  // Half a unit in the last printed place: precision 2 gives 0.005.
  double rounding = 0.5;
  for (int i = 0; i < precision && rounding > 0; ++i) rounding *= 0.1;
  // For f the rounding comes before normalising, so a carry that adds an integer digit shows in
  // the exponent: 9.96 at %.1f becomes 10.01 and prints 10.0.
  if (type == 'f') value += rounding;
  // Steps by 1e8 and then by tens until 1 <= value < 10; zero skips this and keeps exponent 0. An
  // infinite value never gets there and drives the exponent past kExponentLimit, so it prints like
  // NaN.
  if (!outOfRange && value > 0) {
    while (value >= 1e8 && exponent <= kExponentLimit) value *= 1e-8, exponent += 8;
    while (value >= 10 && exponent <= kExponentLimit) value *= 0.1, ++exponent;
    while (value < 1e-8 && exponent >= -kExponentLimit) value *= 1e8, exponent -= 8;
    while (value < 1 && exponent >= -kExponentLimit) value *= 10, --exponent;
    if (exponent < -kExponentLimit || exponent > kExponentLimit) outOfRange = true;
  }
  if (outOfRange) {
    // The "NaN" text ignores precision and the '0' flag and is padded with spaces.
    PutPadded(sink, "NaN", 3, c.width, c.left);
    return;
  }
  // The other types round the normalised value, and a carry to 10 shifts one more place: 9.9999996
  // at %e prints 1.000000e+01.
  if (type != 'f') {
    value += rounding;
    if (value >= 10) value *= 0.1, ++exponent;
  }

  bool useExponent = type == 'e' || type == 'E';
  int decimals = precision;
  if (general) {
    // Outside this range g uses the exponent form. Inside it, the decimals are the significant
    // digits left after the integer ones: 123.456 at %g has exponent 2 and 5 - 2 = 3 decimals,
    // which prints 123.456.
    if (exponent < -4 || exponent > precision) {
      useExponent = true;
    } else {
      decimals = precision - exponent;
    }
  }

  int taken = 0;
  auto nextDigit = [&]() -> char {
    // After kMaxValueDigits digits the rest print as zeros; the clamp keeps floating error from
    // yielding a digit outside 0-9.
    if (taken >= kMaxValueDigits) return '0';
    ++taken;
    int d = int(value);
    if (d < 0) d = 0;
    if (d > 9) d = 9;
    value = (value - d) * 10.0;
    return char('0' + d);
  };

  // Sign, up to 351 integer digits, the point, 960 decimals, the exponent.
  char body[1400];
  int len = 0;
  if (sign) body[len++] = sign;
  int digitsStart = len;
  if (useExponent) {
    body[len++] = nextDigit();
  } else if (exponent < 0) {
    body[len++] = '0';
  } else {
    for (int i = 0; i <= exponent; ++i) body[len++] = nextDigit();
  }
  bool point = decimals > 0 || c.alternate;
  if (point) body[len++] = '.';
  for (int i = 0; i < decimals; ++i) {
    // In fixed form with a negative exponent, the first -exponent-1 decimals are zeros ahead of
    // the value's first digit: 0.05 at %.3f (exponent -2) prints 0.050.
    if (!useExponent && exponent < 0 && i < -exponent - 1)
      body[len++] = '0';
    else
      body[len++] = nextDigit();
  }
  // Trailing zeros are stripped only after a point, so the integer zeros of 100 stay.
  if (general && !c.alternate && point) {
    while (body[len - 1] == '0') --len;
    if (body[len - 1] == '.') --len;
  }
  if (useExponent) {
    body[len++] = (type == 'E' || type == 'G') ? 'E' : 'e';
    int e = exponent;
    body[len++] = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    // The exponent has at least two digits, and a third from 100 up: exponent -7 prints e-07.
    if (e >= 100) body[len++] = char('0' + e / 100);
    body[len++] = char('0' + e / 10 % 10);
    body[len++] = char('0' + e % 10);
  }
  if (c.zero && !c.left && len < c.width) {
    // Zeros go between the sign and the digits.
    int fill = c.width - len;
    // The sign comes first, then the zeros, then the digits: -1.5 at %08.2f gives -0001.50.
    Put(sink, body, std::size_t(digitsStart));
    PutRepeated(sink, '0', fill);
    Put(sink, body + digitsStart, std::size_t(len - digitsStart));
    return;
  }
  PutPadded(sink, body, std::size_t(len), c.width, c.left);
}

// q and Q: the text with every single quote doubled. Returns false when the
// block for a long result cannot be had.
bool PutQuoted(FormatSink& sink, const Conversion& c, bool enclose, const char* text) {
  // A null text gives a placeholder, padded like any text but not cut by the precision.
  if (!text) {
    const char* none = enclose ? "NULL" : "(NULL)";
    PutPadded(sink, none, std::strlen(none), c.width, c.left);
    return true;
  }
  // The precision bounds the bytes read from text.
  std::size_t n = c.precision >= 0 ? strnlen(text, std::size_t(c.precision)) : std::strlen(text);
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < n; ++i) quotes += text[i] == '\'';
  // Each quote is doubled, and Q adds two enclosing quotes: it's becomes 'it''s', 7 bytes.
  std::size_t size = n + quotes + (enclose ? 2 : 0);
  char local[kInitialBlock] = {};
  char* out = local;
  // A result larger than the stack block uses a heap block, which is freed after output.
  if (size > sizeof local) {
    out = static_cast<char*>(std::malloc(size));
    if (!out) return false;
  }
  std::size_t len = 0;
  if (enclose) out[len++] = '\'';
  for (std::size_t i = 0; i < n; ++i) {
    out[len++] = text[i];
    if (text[i] == '\'') out[len++] = '\'';
  }
  if (enclose) out[len++] = '\'';
  PutPadded(sink, out, len, c.width, c.left);
  if (out != local) std::free(out);
  return true;
}

}  // namespace

void InitFormatSink(FormatSink& sink, char* block, std::size_t size,
                    FormatReallocFunction reallocate) {
  sink.initialBlock = block;
  sink.text = block;
  sink.used = 0;
  sink.total = 0;
  sink.allocated = size;
  sink.reallocate = reallocate;
  sink.failed = false;
  // The terminator is written at once, so a call that writes nothing still leaves an empty string.
  if (block && size) block[0] = 0;
}

int FormatToSink(FormatSink& sink, bool allowExtensions, const char* format, va_list args) {
  if (!format) format = "";
  // Results and %n are measured from the total on entry, so they count only this call's output.
  std::size_t start = sink.total;
  const char* p = format;
  while (*p) {
    const char* literal = p;
    while (*p && *p != '%') ++p;
    Put(sink, literal, std::size_t(p - literal));
    if (!*p) break;
    ++p;  // the '%'
    // A '%' at the very end prints itself.
    if (!*p) {
      Put(sink, "%", 1);
      break;
    }
    Conversion c;
    for (;; ++p) {
      if (*p == '-') c.left = true;
      else if (*p == '+') c.plus = true;
      else if (*p == ' ') c.space = true;
      else if (*p == '#') c.alternate = true;
      else if (*p == '0') c.zero = true;
      else break;
    }
    // A negative '*' width means left alignment with its magnitude; INT32_MIN, whose negation
    // overflows, becomes kMaxWidth.
    if (*p == '*') {
      int w = va_arg(args, int);
      if (w < 0) {
        c.left = true;
        w = w == INT32_MIN ? kMaxWidth : -w;
      }
      c.width = w;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        // Once past kMaxWidth, further digits are skipped so the value cannot overflow, and the
        // cap below trims it.
        if (c.width <= kMaxWidth) c.width = c.width * 10 + (*p - '0');
        ++p;
      }
    }
    if (c.width > kMaxWidth) c.width = kMaxWidth;
    if (*p == '.') {
      ++p;
      c.precision = 0;
      if (*p == '*') {
        int prec = va_arg(args, int);
        // A negative '*' precision counts by its magnitude, and INT32_MIN becomes INT32_MAX. A
        // digit precision stops growing at 1e8 to stay within int.
        c.precision = prec == INT32_MIN ? INT32_MAX : (prec < 0 ? -prec : prec);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') {
          if (c.precision < 100000000) c.precision = c.precision * 10 + (*p - '0');
          ++p;
        }
      }
    }
    // A single l changes nothing, so an int is read.
    if (*p == 'l') {
      ++p;
      if (*p == 'l') {
        c.longLong = true;
        ++p;
      }
    }
    char type = *p;
    if (!type) {
      // The format ended inside a conversion.
      Put(sink, "%", 1);
      break;
    }
    ++p;
    bool textual = type == 's' || type == 'z' || type == 'q' || type == 'Q';
    // Textual conversions keep a large precision because it only limits the bytes read from the
    // text.
    if (!textual && c.precision > kMaxPrecision) c.precision = kMaxPrecision;
    bool extension = type == 'z' || type == 'q' || type == 'Q';
    // A disabled extension reaches the default case, which prints it as written, e.g. "%q", and
    // reads no argument.
    if (extension && !allowExtensions) type = '?';
    switch (type) {
      case 'd':
      case 'i': {
        std::int64_t v = c.longLong ? va_arg(args, long long) : va_arg(args, int);
        // Negating through unsigned also covers the smallest int64 value.
        std::uint64_t m = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
        PutInteger(sink, c, type, m, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        std::uint64_t v =
            c.longLong ? va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        PutInteger(sink, c, type, v, false);
        break;
      }
      case 'p': {
        // The whole pointer: printing fewer bits than it has would not read back.
        void* v = va_arg(args, void*);
        PutInteger(sink, c, 'p', std::uint64_t(reinterpret_cast<std::uintptr_t>(v)), false);
        break;
      }
      case 'c': {
        char ch = char(va_arg(args, int));
        // A precision repeats the character: %.3c with 'a' gives aaa.
        int count = c.precision >= 0 ? c.precision : 1;
        int fill = c.width > count ? c.width - count : 0;
        if (!c.left) PutRepeated(sink, ' ', fill);
        PutRepeated(sink, ch, count);
        if (c.left) PutRepeated(sink, ' ', fill);
        break;
      }
      case 's':
      case 'z': {
        char* text = va_arg(args, char*);
        // A null text prints as empty, padded to the width.
        if (text) {
          std::size_t n =
              c.precision >= 0 ? strnlen(text, std::size_t(c.precision)) : std::strlen(text);
          PutPadded(sink, text, n, c.width, c.left);
        } else {
          PutPadded(sink, "", 0, c.width, c.left);
        }
        if (type == 'z') std::free(text);
        break;
      }
      case 'q':
      case 'Q': {
        const char* text = va_arg(args, const char*);
        // A failed heap block for q or Q ends the whole call with -1.
        if (!PutQuoted(sink, c, type == 'Q', text)) return -1;
        break;
      }
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        PutFloat(sink, c, type, va_arg(args, double));
        break;
      case 'n': {
        int* count = va_arg(args, int*);
        // This counts bytes offered so far by this call, including any that a full fixed block
        // dropped.
        if (count) *count = int(sink.total - start);
        break;
      }
      case '%':
        Put(sink, "%", 1);
        break;
      default: {
        // p[-1] is the conversion letter as written, since a disabled extension's type was changed
        // to '?'.
        char unknown[2] = {'%', p[-1]};
        Put(sink, unknown, 2);
        break;
      }
    }
  }
  // This is the length of the full output, even when a fixed block cut it.
  return int(sink.total - start);
}

char* FormatToHeap(FormatReallocFunction reallocate, bool allowExtensions, char* initialBlock,
                   std::size_t blockSize, const char* format, va_list args) {
  FormatSink sink;
  InitFormatSink(sink, initialBlock, blockSize, reallocate);
  int produced = FormatToSink(sink, allowExtensions, format, args);
  // Without a reallocator the caller's block comes back cut and terminated, whatever the outcome.
  if (!reallocate) return sink.text;
  if (produced < 0 || sink.failed) {
    if (sink.text != initialBlock) std::free(sink.text);
    return nullptr;
  }
  // Output that fit the caller's block is copied to an exact heap block, so the caller can always
  // free the result.
  if (sink.text == initialBlock) {
    char* heap = static_cast<char*>(reallocate(nullptr, sink.used + 1));
    if (!heap) return nullptr;
    std::memcpy(heap, sink.text, sink.used + 1);
    return heap;
  }
  // A heap block with more than 10 spare bytes is shrunk to fit; if shrinking fails, the larger
  // block is returned.
  if (sink.allocated - sink.used - 1 > 10) {
    char* shrunk = static_cast<char*>(reallocate(sink.text, sink.used + 1));
    if (shrunk) sink.text = shrunk;
  }
  return sink.text;
}

int FormatV(qsString& out, const char* format, va_list args) {
  // Formatted in a local block and copied straight into the string: the
  // result is the same as through FormatToHeap, without a heap round trip
  // for the short texts that make up most calls.
  char block[kInitialBlock];
  FormatSink sink;
  InitFormatSink(sink, block, sizeof block, std::realloc);
  int produced = FormatToSink(sink, true, format, args);
  if (produced < 0 || sink.failed) {
    if (sink.text != block) std::free(sink.text);
    return 0;
  }
  // The string takes its copy before any heap block is freed below.
  out.Assign(sink.text);
  if (sink.text != block) std::free(sink.text);
  return 1;
}

int Format(qsString& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = FormatV(out, format, args);
  va_end(args);
  return result;
}

int Trace(const char* format, ...) {
  char block[kInitialBlock];
  va_list args;
  va_start(args, format);
  char* text = FormatToHeap(std::realloc, true, block, sizeof block, format, args);
  va_end(args);
  if (text) {
    platform::OutputDebugStringA(text);
    std::free(text);
  }
  // The result is 1 even when memory runs out and nothing is written.
  return 1;
}
