/*
 * Implements Windows-style file calls on POSIX: attribute queries, folder creation and recursive
 * removal, opening regular files only, directory enumeration, folder locking and atomic file
 * replacement. Every path-taking call except IsAbsolutePath first converts its path with
 * NativePath. An enumeration is a heap FindSearch handed out as the handle: FindFirstFileA opens
 * the folder and fills the first match, FindNextFileA keeps reading the same DIR, and FindClose
 * closes it and frees the search. LockFolder and UnlockFolder pair the same way around an open
 * folder descriptor.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

namespace platform {

// State behind a FindHandle; Advance reads dir forward, so each entry is reported at most once.
struct FindSearch {
  DIR* dir = nullptr;
  std::string folder;       // native, ends with '/'
  std::string namePattern;  // "" matches everything
};

namespace {

bool MatchesName(const FindSearch& search, const char* name) {
  // With flags 0, wildcards also match a leading dot, so an empty pattern and "*" both report "."
  // and "..".
  if (search.namePattern.empty()) return true;
  return ::fnmatch(search.namePattern.c_str(), name, 0) == 0;
}

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
  // FILETIME counts 100-nanosecond ticks: 1,500 ns becomes 15 ticks.
  return FileTimeFromUnixTicks(int64_t(ts.tv_sec), int64_t(ts.tv_nsec) / 100);
}

// Fills `data` for the entry `name`; false when the entry vanished or its
// name does not fit.
bool Describe(const FindSearch& search, const char* name, WIN32_FIND_DATAA* data) {
  std::size_t length = std::strlen(name);
  // The copy into cFileName below needs length + 1 bytes, so names of MAX_PATH or more characters
  // are skipped.
  if (length >= MAX_PATH) return false;
  struct stat info;
  std::string full = search.folder + name;
  // stat follows symlinks; when that fails, as for a dangling link, lstat describes the link
  // itself; both failing means the entry was removed after readdir.
  if (::stat(full.c_str(), &info) != 0 && ::lstat(full.c_str(), &info) != 0) return false;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (::access(full.c_str(), W_OK) != 0 && !S_ISDIR(info.st_mode))
    data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  data->ftCreationTime = FileTimeFromTimespec(info.st_ctim);
  data->ftLastAccessTime = FileTimeFromTimespec(info.st_atim);
  data->ftLastWriteTime = FileTimeFromTimespec(info.st_mtim);
  // Directories report size 0; 5 GiB (0x140000000) splits into high 1 and low 0x40000000.
  uint64_t size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
  data->nFileSizeHigh = uint32_t(size >> 32);
  data->nFileSizeLow = uint32_t(size & 0xFFFFFFFFu);
  std::memcpy(data->cFileName, name, length + 1);
  return true;
}

bool Advance(FindSearch& search, WIN32_FIND_DATAA* data) {
  while (struct dirent* entry = ::readdir(search.dir)) {
    if (MatchesName(search, entry->d_name) && Describe(search, entry->d_name, data)) return true;
  }
  return false;
}

// With FTW_DEPTH a folder arrives as FTW_DP after its contents, so rmdir finds it empty;
// everything else, links included because of FTW_PHYS, is unlinked.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

}  // namespace

unsigned long GetFileAttributesA(const char* path) {
  if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
  std::string native = NativePath(path);
  struct stat info;
  if (::stat(native.c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return ::access(native.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

int MakeDirectory(const char* path) {
  if (!path || !*path) return -1;
  return ::mkdir(NativePath(path).c_str(), 0777) == 0 ? 0 : -1;
}

bool RemoveFolderTree(const char* path) {
  if (!path || !*path) return false;
  std::string native = NativePath(path);
  struct stat info;
  // A path that is already gone counts as removed.
  if (::lstat(native.c_str(), &info) != 0) return true;
  ::nftw(native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  // Success is judged by the path being gone, not by nftw's result, so a partly failed removal
  // returns false.
  return ::lstat(native.c_str(), &info) != 0;
}

bool IsAbsolutePath(const char* path) {
  // Only a leading separator counts; a drive-letter path is not absolute here.
  return path && (path[0] == '/' || path[0] == '\\');
}

std::FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string native = NativePath(path);
  // Only regular files open: a folder is not a file, and opening a FIFO or
  // a device would hang or read endlessly.
  struct stat before {};
  // A missing path passes, so a write mode can still create the file.
  if (::stat(native.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    errno = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  std::FILE* file = std::fopen(native.c_str(), mode);
  if (!file) return nullptr;
  struct stat st {};
  // Checked again on the open descriptor, since the path can be replaced between stat and fopen.
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

FindHandle FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !*pattern || !data) return INVALID_FIND_HANDLE;
  std::string native = NativePath(pattern);
  std::size_t slash = native.rfind('/');
  auto* search = new FindSearch;
  search->folder = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
  search->namePattern = slash == std::string::npos ? native : native.substr(slash + 1);
  // "*.*" therefore also matches names without a dot.
  if (search->namePattern == "*.*" || search->namePattern == "*") search->namePattern.clear();
  search->dir = ::opendir(search->folder.c_str());
  if (!search->dir || !Advance(*search, data)) {
    // FindClose accepts a search whose opendir failed because it checks dir first.
    FindClose(search);
    return INVALID_FIND_HANDLE;
  }
  return search;
}

bool FindNextFileA(FindHandle search, WIN32_FIND_DATAA* data) {
  if (!search || !data) return false;
  return Advance(*search, data);
}

bool FindClose(FindHandle search) {
  if (!search) return false;
  if (search->dir) ::closedir(search->dir);
  delete search;
  return true;
}

}  // namespace platform

namespace platform {

// flock on the folder itself, so no lock file is left behind.
struct FolderLock {
  // The lock lasts while fd stays open.
  int fd;
};

FolderLock* LockFolder(const char* path) {
  if (!path || !*path) return nullptr;
  std::string native = NativePath(path);
  int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int rc;
  // Blocks until granted; only a signal interruption retries, any other error gives up.
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    ::close(fd);
    return nullptr;
  }
  return new FolderLock{fd};
}

void UnlockFolder(FolderLock* lock) {
  // Closing the descriptor releases the flock.
  if (!lock) return;
  ::close(lock->fd);
  delete lock;
}

bool ReplaceFileAtomically(const char* path, const void* data, std::size_t size) {
  if (!path || !*path || (size > 0 && !data)) return false;
  std::string native = NativePath(path);
  std::size_t slash = native.rfind('/');
  // The temp file goes in the target's folder so rename stays on one file system: "/x" gives "/",
  // "x" gives ".".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  // mkstemp replaces the six X's and creates the file exclusively.
  std::string temp = folder + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode = 0644;
  struct stat st;
  // The replacement keeps the permission bits of the file it replaces, otherwise 0644.
  if (::stat(native.c_str(), &st) == 0) mode = st.st_mode & 07777;
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && internal::WriteAll(fd, data, size);
  ok = ok && ::fsync(fd) == 0;
  // close runs even after an earlier failure so fd is not leaked; its own failure also fails the
  // call.
  ok = ::close(fd) == 0 && ok;
  // rename swaps atomically: readers see the whole old or the whole new content.
  if (ok) ok = ::rename(temp.c_str(), native.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk before the replacement counts.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // Errors from the folder sync are ignored.
  return true;
}

}  // namespace platform
