// Files and folders, as the Windows file calls see them.
//
// Paths are narrow (the ANSI code page, UTF-8 here). Programs written for
// Windows put backslashes in paths, so every call of this file treats '\'
// as a folder separator just like '/': "a\b" names the entry b of the
// folder a, never a file called "a\b" (NativePath makes the translation).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

constexpr unsigned long INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr unsigned long FILE_ATTRIBUTE_READONLY = 0x01;
constexpr unsigned long FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr unsigned long FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr std::size_t MAX_PATH = 260;

// A time stamp: 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// One entry of a folder search.
struct WIN32_FIND_DATAA {
  unsigned long dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  char cFileName[MAX_PATH];
};

struct FindSearch;
using FindHandle = FindSearch*;
// FindFirstFileA's failure result.
inline const FindHandle INVALID_FIND_HANDLE = nullptr;

// The path with every '\' turned into '/'.
std::string NativePath(const char* path);

// Whether a path names its place without a current folder: one that starts
// with a separator; on Windows also one with a drive ("C:\x", "C:/x").
bool IsAbsolutePath(const char* path);

// The entry's attributes, or INVALID_FILE_ATTRIBUTES when it does not exist.
unsigned long GetFileAttributesA(const char* path);

// The run-time library's _mkdir: 0 when the folder was made, -1 otherwise
// (also when it exists already).
int MakeDirectory(const char* path);

// Removes a folder with everything in it (symbolic links are removed, never
// followed). True when nothing is left at the path afterwards.
bool RemoveFolderTree(const char* path);

// fopen after NativePath; only a regular file opens (a folder, a FIFO or a
// device does not).
std::FILE* OpenFile(const char* path, const char* mode);

// Takes an exclusive lock that belongs to the folder `path`, waiting for other processes that hold it; null when the lock
// cannot be had. The lock goes with UnlockFolder or the process's end.
struct FolderLock;
FolderLock* LockFolder(const char* path);
void UnlockFolder(FolderLock* lock);

// Writes `size` bytes as the whole new content of `path`: into a fresh file
// beside it, flushed to the disk, then put in place in one step, so that a
// reader sees the old content or the new, never a part. False (the old file
// untouched) on any failure.
bool ReplaceFileAtomically(const char* path, const void* data, std::size_t size);

// Searches a folder: the pattern is a folder path, a separator and a name
// pattern with '*' and '?' ("*.*" matches every name, with or without a
// dot). "." and ".." are reported like any other entry. Names too long for
// cFileName are skipped. Entries come in the order the system lists them.
FindHandle FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
bool FindNextFileA(FindHandle search, WIN32_FIND_DATAA* data);
bool FindClose(FindHandle search);

// Seconds since 1970 <-> FILETIME; FileTimeFromUnixTicks adds 100-ns ticks.
FILETIME FileTimeFromUnix(int64_t seconds);
FILETIME FileTimeFromUnixTicks(int64_t seconds, int64_t ticks);
int64_t UnixFromFileTime(const FILETIME& time);

}  // namespace platform
