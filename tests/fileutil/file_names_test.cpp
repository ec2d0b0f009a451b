/*
 * Tests the path helpers GetFileNamePart, GetFileTitle, GetExtension and ChangeExtension with
 * tables of paths and their expected results, accepting both '\\' and '/' as separators.
 * GuardedBuffer puts 8 guard bytes on each side of the bytes a helper may use. After a call, a
 * changed guard shows that the helper wrote past the size it was given. The overflow tests use it
 * to check that results which do not fit come back as empty text, or leave the path unchanged,
 * without writing out of bounds.
 */
#include "fileutil/file_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A buffer with guard bytes on both sides of the part the callee may use.
struct GuardedBuffer {
  // Every byte starts as this value, so any byte the callee leaves alone still reads '#'.
  static constexpr char kGuard = '#';
  // Allocates 8 guard bytes before and 8 after the usable part: with usable 16 the string has 32
  // bytes, the callee's bytes are indices 8..23, and the guards are 0..7 and 24..31.
  explicit GuardedBuffer(std::size_t usable) : bytes(usable + 16, kGuard), usable(usable) {}
  char* data() { return bytes.data() + 8; }
  // Checks index i of the leading run and 8 + usable + i of the trailing run; with usable 9 the
  // trailing guards are indices 17..24.
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < 8; ++i)
      if (bytes[i] != kGuard || bytes[8 + usable + i] != kGuard) return false;
    return true;
  }
  std::string bytes;
  std::size_t usable;
};

// The expected name is the text after the last separator; the expected title is that name without
// its last extension.
struct SplitCase {
  const char* path;
  const char* namePart;
  const char* title;
};

// "libx.so.6" loses only ".6", a dot in the folder "dir.old" does not shorten the title, a
// trailing separator gives an empty name, and ".hidden" has an empty title because its only dot is
// its first character.
TEST(FileNames, NamePartAndTitleSplitAtEitherSeparator) {
  const SplitCase cases[] = {
      {"C:\\dir\\file.txt", "file.txt", "file"},
      {"/usr/lib/libx.so.6", "libx.so.6", "libx.so"},
      {"a\\b/c.d", "c.d", "c"},
      {"C:\\dir.old\\file", "file", "file"},
      {"plain", "plain", "plain"},
      {"folder/", "", ""},
      {".hidden", ".hidden", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The two calls share one buffer; each result is compared before the next call overwrites it.
    char out[64];
    EXPECT_STREQ(GetFileNamePart(c.path, out, sizeof out), c.namePart) << c.path;
    EXPECT_STREQ(GetFileTitle(c.path, out, sizeof out), c.title) << c.path;
  }
}

struct ExtensionCase {
  const char* path;
  // Caps the extension's length: with 10 an extension of 10 characters passes and one of 11 is
  // refused, and 0 refuses even "txt".
  int maxLength;
  int result;
  const char* extension;
};

// Unlike the title split, the first case takes "old" from the folder name although the file itself
// has no dot.
TEST(FileNames, ExtensionIsTheTextAfterTheLastDotAnywhere) {
  const ExtensionCase cases[] = {
      {"C:\\dir.old\\file", -1, 1, "old"},
      {"name.txt", -1, 1, "txt"},
      {"archive.tar.gz", -1, 1, "gz"},
      {"noextension", -1, 0, ""},
      {"name.", -1, 1, ""},
      {"name.abcdefghijk", 10, 0, ""},  // 11 characters
      {"name.abcdefghij", 10, 1, "abcdefghij"},
      {"name.txt", 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Prefilling with "stale" shows that a refused or empty result replaces the old text with
    // empty text.
    char out[64] = "stale";
    EXPECT_EQ(GetExtension(c.path, out, sizeof out, c.maxLength), c.result) << c.path;
    EXPECT_STREQ(out, c.extension) << c.path;
  }
}

struct ChangeCase {
  const char* path;
  const char* extension;
  const char* result;
};

// For "C:\\a.b\\file" the dot in the folder is ignored and ".txt" is appended, "name." keeps a
// single dot, and an empty path becomes ".txt".
TEST(FileNames, ChangeExtensionReplacesOnlyTheFileNamesExtension) {
  const ChangeCase cases[] = {
      {"C:\\a.b\\file", "txt", "C:\\a.b\\file.txt"},
      {"name.old", "txt", "name.txt"},
      {"/x.y/z", "txt", "/x.y/z.txt"},
      {"name.", "txt", "name.txt"},
      {"a.long-extension", "c", "a.c"},
      {"", "txt", ".txt"},
  };
  for (const auto& c : cases) {
    char path[64];
    // ChangeExtension edits in place, so each literal is first copied into a writable 64-byte
    // array.
    std::strcpy(path, c.path);
    EXPECT_EQ(ChangeExtension(path, sizeof path, c.extension), 1) << c.path;
    EXPECT_STREQ(path, c.result) << c.path;
  }
}

TEST(FileNames, ResultsThatDoNotFitLeaveTheBufferBoundsIntact) {
  // The path has 6 + 5000 + 1 + 3000 = 8007 characters, far more than any 16-byte buffer holds.
  const std::string longName = "/base/" + std::string(5000, 'n') + "." + std::string(3000, 'e');

  GuardedBuffer name(16);
  GetFileNamePart(longName.c_str(), name.data(), name.usable);
  EXPECT_STREQ(name.data(), "");
  EXPECT_TRUE(name.GuardsIntact());

  GuardedBuffer title(16);
  GetFileTitle(longName.c_str(), title.data(), title.usable);
  EXPECT_STREQ(title.data(), "");
  EXPECT_TRUE(title.GuardsIntact());

  GuardedBuffer extension(16);
  EXPECT_EQ(GetExtension(longName.c_str(), extension.data(), extension.usable), 0);
  EXPECT_STREQ(extension.data(), "");
  EXPECT_TRUE(extension.GuardsIntact());

  // "abc.txt" needs exactly 8 bytes.
  GuardedBuffer exact(8);
  // When the result fits, the helper returns the output pointer itself: "abc.txt" is 7 characters
  // plus a terminator, 8 bytes.
  EXPECT_EQ(GetFileNamePart("/d/abc.txt", exact.data(), exact.usable), exact.data());
  EXPECT_STREQ(exact.data(), "abc.txt");
  EXPECT_TRUE(exact.GuardsIntact());
  // One byte short gives empty text, not a shortened name.
  GuardedBuffer short1(7);
  GetFileNamePart("/d/abc.txt", short1.data(), short1.usable);
  EXPECT_STREQ(short1.data(), "");
  EXPECT_TRUE(short1.GuardsIntact());
}

TEST(FileNames, ChangeExtensionThatWouldOverflowChangesNothing) {
  GuardedBuffer fits(9);  // "name.txt" and its terminator
  std::strcpy(fits.data(), "name.old");
  EXPECT_EQ(ChangeExtension(fits.data(), fits.usable, "txt"), 1);
  EXPECT_STREQ(fits.data(), "name.txt");
  EXPECT_TRUE(fits.GuardsIntact());

  GuardedBuffer tight(9);
  std::strcpy(tight.data(), "name.old");
  // "name.text" needs 10 bytes and only 9 are available, so the call returns 0 and the old text
  // stays.
  EXPECT_EQ(ChangeExtension(tight.data(), tight.usable, "text"), 0);
  EXPECT_STREQ(tight.data(), "name.old");
  EXPECT_TRUE(tight.GuardsIntact());

  GuardedBuffer noDot(9);
  std::strcpy(noDot.data(), "name1234");  // adding ".x" needs 11 bytes
  EXPECT_EQ(ChangeExtension(noDot.data(), noDot.usable, "x"), 0);
  EXPECT_STREQ(noDot.data(), "name1234");
  EXPECT_TRUE(noDot.GuardsIntact());

  // A buffer whose text is not terminated within its size is refused.
  GuardedBuffer unterminated(4);
  // None of the 4 usable bytes is a terminator and the next byte is a '#' guard, so only a scan
  // bounded by the size stops in time.
  std::memcpy(unterminated.data(), "abcd", 4);
  EXPECT_EQ(ChangeExtension(unterminated.data(), unterminated.usable, "x"), 0);
  EXPECT_TRUE(unterminated.GuardsIntact());
}

// A null path gives empty text and 0, a null output with size 0 gives 0, and a null path to edit
// gives 0.
TEST(FileNames, NullArgumentsGiveEmptyResults) {
  char out[8] = "stale";
  EXPECT_STREQ(GetFileNamePart(nullptr, out, sizeof out), "");
  EXPECT_EQ(GetExtension(nullptr, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetExtension("a.b", nullptr, 0), 0);
  EXPECT_EQ(ChangeExtension(nullptr, 10, "x"), 0);
}

}  // namespace
