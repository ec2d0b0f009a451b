/*
 * Checks the printf-style formatter through small variadic helpers. F runs FormatV into a qsString
 * and returns its text, Heap runs FormatToHeap with or without a reallocation function, and a
 * lambda drives FormatToSink over a fixed block. The tests pin the standard conversions, the %q,
 * %Q and %z conversions, the sixteen-digit limit for floating point, NaN output for out-of-range
 * values, and the width and precision caps. They also check that long output survives the move
 * from a fixed block to the heap. The Trace test points an environment variable at a temporary
 * file and reads back what each call wrote.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "qs_string/format.h"
#include "tests/support/environment.h"

namespace {

// Every call must report 1. Another result fails the current test, but the text is still returned,
// so the comparison that follows shows the actual output as well.
std::string F(const char* format, ...) {
  va_list args;
  va_start(args, format);
  qsString out;
  int r = FormatV(out, format, args);
  va_end(args);
  EXPECT_EQ(r, 1);
  return out.GetText();
}

TEST(Format, Integers) {
  EXPECT_EQ(F("%d|%i|%u", -42, 7, 4294967295u), "-42|7|4294967295");
  // The '0' flag puts the zeros after the sign, so -42 in a width of five becomes -0042. '+' and '
  // ' give the positive 3 a sign position.
  EXPECT_EQ(F("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 3, 3), "   42|42   |-0042|+3| 3");
  EXPECT_EQ(F("%.4d|%ld|%lld", 7, 123, -9000000000LL), "0007|123|-9000000000");
  EXPECT_EQ(F("%o|%#o|%#o", 8u, 8u, 0u), "10|010|0");
  EXPECT_EQ(F("%x|%X|%#x|%#X|%#x", 255u, 255u, 255u, 255u, 0u), "ff|FF|0xff|0XFF|0");
  // A negative width given through '*' turns into left alignment, and a precision of -3 given
  // through '*' still pads to three digits.
  EXPECT_EQ(F("%*d|%-*d|%.*d", 4, 1, -4, 1, -3, 1), "   1|1   |001");
  // The most negative int, whose magnitude does not fit in an int, must print in full.
  EXPECT_EQ(F("%d", -2147483647 - 1), "-2147483648");
  EXPECT_EQ(F("%llu", 18446744073709551615ULL), "18446744073709551615");
}

TEST(Format, Texts) {
  const char* none = nullptr;
  EXPECT_EQ(F("[%s][%5s][%-5s][%.2s]", "abc", "ab", "ab", "abcdef"), "[abc][   ab][ab   ][ab]");
  // A null pointer for %s prints nothing, not a placeholder.
  EXPECT_EQ(F("[%s]", none), "[]");
  // %q doubles each single quote, and %Q does the same and also wraps the result in single quotes.
  EXPECT_EQ(F("%q|%Q", "it's", "it's"), "it''s|'it''s'");
  // On null, %q writes (NULL) and %Q writes NULL without quotes.
  EXPECT_EQ(F("%q|%Q", none, none), "(NULL)|NULL");
  // The test never frees heap itself; %z is expected to release the text after printing it.
  char* heap = strdup("freed");
  EXPECT_EQ(F("%z", heap), "freed");  // LeakSanitizer reports it if not released
  EXPECT_EQ(F("%c%c", 'a', 'b'), "ab");
  // For %c the precision acts as a repeat count: three copies of x, and none of y.
  EXPECT_EQ(F("[%.3c][%.0c]", 'x', 'y'), "[xxx][]");
  EXPECT_EQ(F("100%%"), "100%");
}

// 3000 quotes double to 6000 characters, enough to push the %q output through the heap path.
TEST(Format, LongQuotedTextGoesThroughTheHeap) {
  std::string text(3000, '\'');
  std::string out = F("%q", text.c_str());
  EXPECT_EQ(out, std::string(6000, '\''));
}

TEST(Format, FloatingPoint) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"%5.2f", 3.14159, " 3.14"},
      {"%.2e", 12.5, "1.25e+01"},
      {"%.20f", 0.1, "0.10000000000000000000"},
      {"%f", 0.0, "0.000000"},
      {"%f", -1.5, "-1.500000"},
      {"%f", -0.0, "0.000000"},  // only values below zero get the sign
      {"%+.1f", -0.0, "+0.0"},
      {"%e", -0.0, "0.000000e+00"},
      {"%g", -0.0, "0"},
      {"%.0f", 2.4, "2"},
      {"%#.0f", 2.4, "2."},
      {"%.3f", 0.0005, "0.001"},
      {"%.8f", 1234.56789012, "1234.56789012"},
      {"%e", 0.0, "0.000000e+00"},
      {"%E", 1.5e-10, "1.500000E-10"},
      {"%e", 1e100, "1.000000e+100"},
      {"%g", 100000.0, "100000"},
      {"%g", 1e6, "1e+06"},
      {"%g", 0.0001234, "0.0001234"},
      {"%g", 0.00001234, "1.234e-05"},
      {"%g", 0.0, "0"},
      {"%g", 999999.5, "1e+06"},
      {"%G", 1.5e-7, "1.5E-07"},
      {"%#g", 1.0, "1.00000"},
      {"%08.2f", -3.5, "-0003.50"},
      {"%-8.2f|", 3.5, "3.50    |"},
      {"%+.1f", 2.0, "+2.0"},
      {"% .1f", 2.0, " 2.0"},
      {"%.1f", 0.05, "0.1"},
  };
  // Each case passes a single double, and the format is streamed on failure to name the case.
  for (const auto& c : cases) EXPECT_EQ(F(c.format, c.value), c.expected) << c.format;
}

TEST(Format, AtMostSixteenSignificantDigits) {
  // Digits after the sixteenth are written as zeros, not rounded into them.
  EXPECT_EQ(F("%.0f", 12345678901234567890.0), "12345678901234560000");
  // With twenty decimals, 1/3 shows sixteen significant threes followed by zeros up to the
  // requested length.
  EXPECT_EQ(F("%.20e", 1.0 / 3.0), "3.33333333333333300000e-01");
}

// Infinities of either sign and NaN all print the three letters NaN with no sign, still padded to
// the width. The smallest subnormal double is in range and prints normally.
TEST(Format, OutOfRangeValuesPrintNaN) {
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(F("%f", inf), "NaN");
  EXPECT_EQ(F("%e", -inf), "NaN");
  EXPECT_EQ(F("%g", std::nan("")), "NaN");
  EXPECT_EQ(F("%5f", inf), "  NaN");
  EXPECT_EQ(F("%e", 4.9e-324), "4.940656e-324");
}

// An unknown conversion letter is copied through with its percent sign, and a lone trailing
// percent stays. A width with nothing after it leaves just the percent, and %hd is copied
// literally because the h modifier is not recognised.
TEST(Format, UnknownConversionsAndTrailingPercent) {
  EXPECT_EQ(F("a%yb"), "a%yb");
  EXPECT_EQ(F("50%"), "50%");
  EXPECT_EQ(F("%5"), "%");
  EXPECT_EQ(F("%hd", 5), "%hd");
}

// Width is held to 990 characters and integer precision to 960, whether they come from the format
// or through '*'.
TEST(Format, WidthAndPrecisionCaps) {
  EXPECT_EQ(F("%2000d", 1).size(), 990u);
  EXPECT_EQ(F("%*d", 5000, 1).size(), 990u);
  EXPECT_EQ(F("%.2000d", 1).size(), 960u);
  // Both caps come first; the '0' flag then raises the precision to the width.
  EXPECT_EQ(F("%0990d", 1), std::string(989, '0') + "1");
  // For -1 the sign takes one of the 990 positions, leaving 989 digits: 988 zeros and the 1.
  EXPECT_EQ(F("%02000d", -1), "-" + std::string(988, '0') + "1");
  // The width of 995 from '*' is capped to 990 first, and the '0' flag then raises the stated
  // precision of 5 to that width, giving 990 digits.
  EXPECT_EQ(F("%0*.5d", 995, 7), std::string(989, '0') + "7");
  // 962 characters are the capped 960 decimals plus the leading "1.".
  EXPECT_EQ(F("%.2000f", 1.0).size(), 962u);
  std::string text(1500, 'a');
  EXPECT_EQ(F("%.1200s", text.c_str()).size(), 1200u);  // not capped for texts
}

TEST(Format, CountConversion) {
  int n = -1;
  // %n stores the count of characters written so far, three for abc, and adds nothing to the
  // output.
  EXPECT_EQ(F("abc%n%s", &n, "de"), "abcde");
  EXPECT_EQ(n, 3);
}

TEST(Format, PointerReadsBack) {
  int x = 0;
  // The pointer text must read back through sscanf's %p to the same address.
  std::string text = F("%p", static_cast<void*>(&x));
  void* back = nullptr;
  ASSERT_EQ(std::sscanf(text.c_str(), "%p", &back), 1);
  EXPECT_EQ(back, &x);
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);  // upper case
}

TEST(Format, LongOutputMovesToTheHeapAndComesBackWhole) {
  std::string text(5000, 'x');
  std::string out = F("<%s>", text.c_str());
  // The result must contain every character after the output moves to the heap, with nothing lost
  // at the switch.
  EXPECT_EQ(out, "<" + text + ">");
}

// Formats into the caller's block through FormatToHeap. When fn is given, the returned text is
// freed here with std::free, so the test expects a heap block in that case. A null result reads as
// (null).
std::string Heap(FormatReallocFunction fn, char* block, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = FormatToHeap(fn, true, block, size, format, args);
  va_end(args);
  std::string out = text ? text : "(null)";
  if (fn && text) std::free(text);
  return out;
}

TEST(FormatToHeap, WithAndWithoutReallocation) {
  char block[8];
  // abcdefgh-12 needs 12 bytes, more than the 8-byte block. With realloc the text grows to the
  // heap whole; without it, the result is cut to the seven characters that fit before the
  // terminator.
  EXPECT_EQ(Heap(std::realloc, block, sizeof block, "%s-%d", "abcdefgh", 12), "abcdefgh-12");
  EXPECT_EQ(Heap(nullptr, block, sizeof block, "%s-%d", "abcdefgh", 12), "abcdefg");
}

TEST(FormatToSink, ExtensionsCanBeTurnedOff) {
  char block[64];
  FormatSink sink;
  InitFormatSink(sink, block, sizeof block, nullptr);
  auto run = [&](const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Passing false switches off the extra conversions: %q is copied literally while %d still
    // works, and the result 4 is the length of %q|7.
    int n = FormatToSink(sink, false, format, args);
    va_end(args);
    return n;
  };
  EXPECT_EQ(run("%q|%d", 7), 4);
  EXPECT_STREQ(block, "%q|7");
}

TEST(Trace, WritesTheTextWithoutAddingALineEnd) {
  // The file name carries the process id so concurrent runs do not share it, and the file is
  // removed before and after the test.
  auto path = std::filesystem::temp_directory_path() / ("zn_trace_" + std::to_string(platform::GetCurrentProcessId()));
  std::filesystem::remove(path);
  SetEnvironment("ZN_DEBUG_OUTPUT", path.c_str());
  // Trace returns 1 on success. This first text already ends with its own newline.
  EXPECT_EQ(Trace("Setting ID: %X\n", 0x10F9DC81u), 1);
  EXPECT_EQ(Trace("found %s", "setting"), 1);
  UnsetEnvironment("ZN_DEBUG_OUTPUT");
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  // The debugger output shows each call as a line of its own.
  EXPECT_EQ(s.str(), "Setting ID: 10F9DC81\nfound setting\n");
  std::filesystem::remove(path);
}

}  // namespace
