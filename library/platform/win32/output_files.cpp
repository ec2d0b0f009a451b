/*
 * Provides file operations on UTF-8 paths that may use either slash. Each path is converted to a
 * UTF-16 backslash path before the wide Win32 call. The operations are a same-file test by volume
 * and file index, exclusive creation of a temporary file handed back as a stdio stream, a rename
 * that replaces the target, removal, and size. A null path makes any of them fail.
 */
#include "platform/win32/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <string>

#include "platform/output_files.h"

namespace platform {

namespace {

// windows_api.h takes these names back for the platform's own constants.
constexpr DWORD kInvalidAttributes = 0xFFFFFFFF;
constexpr DWORD kDirectory = 0x10;
constexpr DWORD kNormal = 0x80;
constexpr DWORD kFileNotFound = 2;
constexpr DWORD kPathNotFound = 3;

std::wstring WidePath(const char* path) {
  std::wstring wide = win32::Wide(path ? path : "");
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

// The volume and file index of an existing file (symbolic links followed).
bool Identity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  // Access 0 with all share modes only reads metadata and does not block other openers. Backup
  // semantics lets directories open too.
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = ::GetFileInformationByHandle(file, info) != 0;
  ::CloseHandle(file);
  return ok;
}

}  // namespace

bool IsSameFile(const char* first, const char* second) {
  if (!first || !second) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!Identity(first, &a) || !Identity(second, &b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::string CreateTemporaryFileIn(const char* folder, const char* suffix, std::FILE** file) {
  if (file) *file = nullptr;
  if (!folder || !file) return "";
  std::string base = *folder ? folder : ".";
  // An empty folder means the current directory. A separator is appended so the name joins
  // cleanly.
  if (base.back() != '/' && base.back() != '\\') base += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The name combines the tick count with the low 16 bits of the process id plus attempt*7919.
    // Tick 0x1E240, id 0x1000 and attempt 1 give ".tmp-0001e2402eef".
    std::snprintf(name, sizeof name, ".tmp-%08lx%04x", static_cast<unsigned long>(::GetTickCount()),
                  static_cast<unsigned>(::GetCurrentProcessId() + attempt * 7919) & 0xFFFF);
    std::string path = base + name + (suffix ? suffix : "");
    // CREATE_NEW fails on an existing name, so two callers never get the same file. Share mode 0
    // keeps others out while it is open.
    HANDLE handle = ::CreateFileW(WidePath(path.c_str()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  kNormal, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Only a name clash retries, and any other error ends the call. After 100 clashes the result
      // is empty.
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return "";
    }
    // Once wrapped, the descriptor owns the handle. If wrapping fails, the handle is closed
    // directly and the new file is deleted so nothing is left behind.
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    std::FILE* stream = fd >= 0 ? ::_fdopen(fd, "wb") : nullptr;
    if (!stream) {
      if (fd >= 0) ::_close(fd); else ::CloseHandle(handle);
      ::DeleteFileW(WidePath(path.c_str()).c_str());
      return "";
    }
    *file = stream;
    return path;
  }
  return "";
}

bool RenameOver(const char* from, const char* to) {
  if (!from || !to) return false;
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const char* path) {
  if (!path) return false;
  std::wstring wide = WidePath(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // A missing file or folder counts as already removed.
  if (attributes == kInvalidAttributes) return ::GetLastError() == kFileNotFound || ::GetLastError() == kPathNotFound;
  // Directories are refused rather than deleted.
  if (attributes & kDirectory) return false;
  return ::DeleteFileW(wide.c_str()) != 0;
}

int64_t FileSize(const char* path) {
  if (!path) return -1;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & kDirectory) return -1;
  return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace platform
