// Random conversions, each formatted with an argument of the type it reads,
// then random literal text around them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qs_string/format.h"

namespace {

// Consumes the input front to back; past its end every byte is 0.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  // Eight bytes, most significant first.
  std::uint64_t Word() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
    return v;
  }
  std::string Text(std::size_t max) {
    // The length is a byte mod max + 1; for example, byte 20 with max 8 gives 2. NUL bytes become
    // 'x', so the text never ends early as a C string.
    std::size_t n = Byte() % (max + 1);
    std::string s;
    for (std::size_t i = 0; i < n && size; ++i) {
      char c = char(Byte());
      s.push_back(c ? c : 'x');
    }
    return s;
  }
};

// sizeof kTypes - 1 leaves out the trailing NUL, which gives 20 letters to choose from.
const char kTypes[] = "diuoxXpcszqQfeEgGn%y";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  qsString out;
  for (int round = 0; round < 16 && r.size; ++round) {
    // The literal in front has every '%' replaced, so the drawn conversion is the only one in the
    // format.
    std::string format = "<";
    std::string literal = r.Text(8);
    for (char& c : literal)
      if (c == '%') c = '_';
    format += literal;
    format += '%';
    std::uint8_t flags = r.Byte();
    if (flags & 1) format += '-';
    if (flags & 2) format += '+';
    if (flags & 4) format += ' ';
    if (flags & 8) format += '#';
    if (flags & 16) format += '0';
    bool starWidth = flags & 32, starPrecision = flags & 64;
    // Star arguments are taken as 16-bit signed values, so negative widths and precisions come up
    // too.
    int widthArg = int(std::int16_t(r.Word()));
    int precisionArg = int(std::int16_t(r.Word()));
    // A fixed width or precision is a byte times 5, that is 0 to 1275 in steps of 5.
    if (starWidth)
      format += '*';
    else if (r.Byte() & 1)
      format += std::to_string(r.Byte() * 5);
    if (starPrecision)
      format += ".*";
    else if (r.Byte() & 1)
      format += "." + std::to_string(r.Byte() * 5);
    // A length modifier is added only to integer conversions: 0 adds none, 1 adds 'l' and 2 adds
    // 'll'.
    std::uint8_t length = r.Byte() % 3;
    char type = kTypes[r.Byte() % (sizeof kTypes - 1)];
    bool integer = std::strchr("diuoxX", type) != nullptr;
    if (integer && length == 1) format += 'l';
    if (integer && length == 2) format += "ll";
    format += type;
    format += '>';

    std::uint64_t word = r.Word();
    double real;
    // The same eight bytes read as a double, so NaNs, infinities and subnormals come up.
    std::memcpy(&real, &word, sizeof real);
    std::string text = r.Text(40);
    // One round in eight passes a null string.
    const char* textArg = (r.Byte() & 7) ? text.c_str() : nullptr;
    int count = 0;

    // Every combination of the '*' arguments, then the value itself.
#define ZN_FORMAT_CALL(...)                                                              \
  do {                                                                                   \
    if (starWidth && starPrecision)                                                      \
      Format(out, format.c_str(), widthArg, precisionArg, __VA_ARGS__);                  \
    else if (starWidth)                                                                  \
      Format(out, format.c_str(), widthArg, __VA_ARGS__);                                \
    else if (starPrecision)                                                              \
      Format(out, format.c_str(), precisionArg, __VA_ARGS__);                            \
    else                                                                                 \
      Format(out, format.c_str(), __VA_ARGS__);                                          \
  } while (0)

    switch (type) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (length == 2)
          ZN_FORMAT_CALL(static_cast<long long>(word));
        else
          ZN_FORMAT_CALL(static_cast<int>(word));
        break;
      case 'p':
        ZN_FORMAT_CALL(reinterpret_cast<void*>(word));
        break;
      case 'c':
        ZN_FORMAT_CALL(static_cast<int>(word));
        break;
      case 's':
      case 'q':
      case 'Q':
        ZN_FORMAT_CALL(textArg);
        break;
      case 'z':
        // Gets a fresh heap copy of the text, or a null pointer.
        ZN_FORMAT_CALL(textArg ? strdup(textArg) : static_cast<char*>(nullptr));
        break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        ZN_FORMAT_CALL(real);
        break;
      case 'n':
        // Receives a pointer to count.
        ZN_FORMAT_CALL(&count);
        break;
      default:
        ZN_FORMAT_CALL(0);  // consumes nothing
        break;
    }
#undef ZN_FORMAT_CALL
    // Every conversion's output is bounded: width 990, precision 960, texts
    // by their own length (doubled quotes at most).
    if (out.GetLength() > 3000 + 2 * text.size()) std::abort();
  }
  return 0;
}
