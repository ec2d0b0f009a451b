// What a program needs to replace a file whole: a temporary file beside the
// target, a rename over it, and a test of whether two paths name one file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// True when both paths name the same existing file, however spelled
// ("x", "./x", a symbolic link, a hard link).
bool IsSameFile(const char* first, const char* second);

// A new, empty file in `folder` whose name ends with `suffix`, created so
// that no other file is replaced; opened for binary writing into *file.
// Its permissions are those of a file the user creates normally. Returns its
// path, or "" (with *file null) when it cannot be made.
std::string CreateTemporaryFileIn(const char* folder, const char* suffix, std::FILE** file);

// Puts `from` in place of `to` in one step (the old `to`, if any, goes).
// Both must be in the same folder's file system.
bool RenameOver(const char* from, const char* to);

// Removes a file (not a folder); true when it is gone.
bool RemoveFile(const char* path);

// The size of a regular file in bytes, -1 when it cannot be told.
int64_t FileSize(const char* path);

}  // namespace platform
