/*
 * File operations for producing output. A temporary file is created in a chosen folder and written
 * through a stdio stream, then moved over its target with RenameOver. Each path passes through
 * NativePath before the system call.
 */
#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// Paths match when stat reports the same device and inode, so hard and symbolic links to one file
// are the same. A path stat cannot read gives false.
bool IsSameFile(const char* first, const char* second) {
  if (!first || !second) return false;
  struct stat a {}, b {};
  if (::stat(NativePath(first).c_str(), &a) != 0) return false;
  if (::stat(NativePath(second).c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string CreateTemporaryFileIn(const char* folder, const char* suffix, std::FILE** file) {
  if (file) *file = nullptr;
  if (!folder || !file) return "";
  // An empty folder means the current directory.
  std::string base = NativePath(*folder ? folder : ".");
  if (base.back() != '/') base += '/';
  std::string name = base + ".tmp-XXXXXX" + (suffix ? suffix : "");
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int suffixLength = suffix ? int(std::char_traits<char>::length(suffix)) : 0;
  // mkstemps replaces the six X characters, keeps the last suffixLength characters and writes the
  // chosen name back, which is why it needs a writable copy.
  int fd = ::mkstemps(buffer.data(), suffixLength);
  if (fd < 0) return "";
  // mkstemps makes the file private; the finished output should carry the
  // permissions any new file of the user gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* stream = ::fdopen(fd, "wb");
  // The descriptor is closed and the file deleted, so nothing is left behind and *file stays null.
  if (!stream) {
    ::close(fd);
    ::unlink(buffer.data());
    return "";
  }
  *file = stream;
  return std::string(buffer.data());
}

bool RenameOver(const char* from, const char* to) {
  if (!from || !to) return false;
  return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

// A path that does not exist counts as removed, and a directory is refused. lstat means a symbolic
// link itself is removed, not its target.
bool RemoveFile(const char* path) {
  if (!path) return false;
  std::string native = NativePath(path);
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode)) return false;
  return ::unlink(native.c_str()) == 0;
}

// Gives -1 for a null path, an unreadable path or anything that is not a regular file.
int64_t FileSize(const char* path) {
  if (!path) return -1;
  struct stat info {};
  if (::stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return int64_t(info.st_size);
}

}  // namespace platform
