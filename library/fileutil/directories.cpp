/*
 * Answers folder and text questions about paths through the platform file-system calls.
 * IsDirectory checks attributes. MakeDirectoryPath creates each prefix folder of the path in turn
 * and then rechecks the whole path with IsDirectory. IsTextFile reads the file's first blocks and
 * rejects any byte outside a small text set.
 */
#include "fileutil/directories.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsTextByte(unsigned char c) {
  return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == 0;
}

constexpr std::size_t kTextProbeBlock = 122;
constexpr int kTextProbeBlocks = 100;

}  // namespace

int IsDirectory(const char* path) {
  unsigned long attributes = platform::GetFileAttributesA(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
                 (attributes & platform::FILE_ATTRIBUTE_DIRECTORY)
             ? 1
             : 0;
}

int MakeDirectoryPath(const char* path) {
  if (!path || !*path) return 0;
  if (IsDirectory(path)) return 1;
  std::size_t length = std::strlen(path);
  int keepSeparators = 1;
  // For "\\server\share\x" the separators sit at 0, 1 and 8, so the third one sets restStart to 9:
  // "\\server\" is kept and creating starts at "share".
  if (length >= 3 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/')))
    keepSeparators = 3;
  // The kept prefix ends after that many separators (empty when there are
  // fewer).
  std::size_t restStart = 0;
  int seen = 0;
  for (std::size_t i = 0; i < length && seen < keepSeparators; ++i) {
    if (IsSeparator(path[i]) && ++seen == keepSeparators) restStart = i + 1;
  }
  // A path with too few separators, such as "abc", keeps nothing, so the loop below creates "abc"
  // itself.
  if (seen < keepSeparators) restStart = 0;
  // Each separator of the rest ends one folder; the end of the path ends
  // the last one. Failures are ignored: only the final check counts.
  std::string prefix(path, restStart);
  for (std::size_t i = restStart; i <= length; ++i) {
    if (i == length || IsSeparator(path[i])) {
      platform::MakeDirectory(prefix.c_str());
      // Each folder is built on the one before it, and the separator added is always '/', whatever
      // the path used.
      prefix.push_back('/');
    } else {
      prefix.push_back(path[i]);
    }
  }
  return IsDirectory(path);
}

int IsTextFile(const char* path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) return 0;
  unsigned char block[kTextProbeBlock];
  int result = 1;
  // At most 100 blocks of 122 bytes are read. A short read means end of file or a read error and
  // ends the probe with the result so far, so an empty file counts as text.
  for (int i = 0; i < kTextProbeBlocks && result; ++i) {
    std::size_t got = std::fread(block, 1, sizeof block, file);
    for (std::size_t k = 0; k < got; ++k) {
      if (!IsTextByte(block[k])) {
        result = 0;
        break;
      }
    }
    if (got < sizeof block) break;
  }
  std::fclose(file);
  return result;
}
