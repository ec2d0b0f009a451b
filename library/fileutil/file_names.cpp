/*
 * Splits and rewrites file names, either in place or into caller buffers, treating '\' and '/'
 * alike. AfterLastSeparator finds where the name begins. CopyBounded does every bounded copy,
 * writing "" rather than a shortened result.
 */
#include "fileutil/file_names.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

const char* AfterLastSeparator(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (IsSeparator(*p)) name = p + 1;
  return name;
}

// Copies `length` bytes and a terminator when they fit, else writes "".
bool CopyBounded(const char* text, std::size_t length, char* out, std::size_t outSize) {
  // With no output buffer nothing is written, and false reports the failure to the caller.
  if (!out || outSize == 0) return false;
  if (length >= outSize) {
    out[0] = '\0';
    return false;
  }
  // memmove keeps the copy correct when out is the same buffer as the text being read.
  std::memmove(out, text, length);
  out[length] = '\0';
  return true;
}

}  // namespace

char* GetFileNamePart(const char* path, char* out, std::size_t outSize) {
  if (!path) path = "";
  const char* name = AfterLastSeparator(path);
  CopyBounded(name, std::strlen(name), out, outSize);
  return out;
}

char* GetFileTitle(const char* path, char* out, std::size_t outSize) {
  if (!path) path = "";
  const char* name = AfterLastSeparator(path);
  const char* dot = std::strrchr(name, '.');
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives "".
  CopyBounded(name, dot ? std::size_t(dot - name) : std::strlen(name), out, outSize);
  return out;
}

int GetExtension(const char* path, char* out, std::size_t outSize, int maxLength) {
  if (out && outSize > 0) out[0] = '\0';
  if (!path) return 0;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return 0;
  // A dot in a folder name gives the text up to that folder's end.
  std::size_t length = 0;
  while (dot[1 + length] && !IsSeparator(dot[1 + length])) ++length;
  // With maxLength 10, "x.verylongext1" (12 characters after the dot) gives 0 and "".
  if (maxLength >= 0 && length > std::size_t(maxLength)) return 0;
  return CopyBounded(dot + 1, length, out, outSize) ? 1 : 0;
}

int ChangeExtension(char* path, std::size_t pathSize, const char* extension) {
  if (!path || pathSize == 0) return 0;
  if (!extension) extension = "";
  std::size_t pathLength = strnlen(path, pathSize);
  if (pathLength == pathSize) return 0;  // not terminated within its buffer
  // Walking back from the end: a dot before any separator starts the
  // extension.
  std::size_t keep = pathLength;
  bool hasDot = false;
  // "dir.v2/file" reaches '/' before any dot, so ".txt" is appended to give "dir.v2/file.txt",
  // while "a.b" keeps "a." and becomes "a.txt".
  for (std::size_t i = pathLength; i-- > 0;) {
    if (IsSeparator(path[i])) break;
    if (path[i] == '.') {
      keep = i + 1;
      hasDot = true;
      break;
    }
  }
  std::size_t extensionLength = std::strlen(extension);
  std::size_t total = keep + (hasDot ? 0 : 1) + extensionLength;
  // total leaves out the terminator, so it must stay below pathSize: changing "a.b" to "txt" gives
  // total 5 and needs a buffer of at least 6 bytes.
  if (total >= pathSize) return 0;
  if (!hasDot) path[keep++] = '.';
  std::memmove(path + keep, extension, extensionLength);
  path[keep + extensionLength] = '\0';
  return 1;
}
