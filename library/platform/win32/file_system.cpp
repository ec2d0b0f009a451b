/*
 * Implements the platform's narrow-string file calls on top of the wide Win32 API. Each path is
 * converted with WidePath, which also turns '/' into '\'. Attributes are reduced to directory,
 * read-only or normal. A find search keeps one system entry ahead in FindSearch, so FindFirstFileA
 * can already report failure when no entry can be described. Also provides recursive removal, a
 * cross-process folder lock built on a named mutex, and whole-file replacement through a temporary
 * file in the target's folder.
 */
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <cwctype>
#include <string>

#include "platform/file_system.h"
#include "platform/write_all.h"

namespace platform {

// `next` holds the entry the system returned but the caller has not yet seen; hasNext says whether
// it is valid.
struct FindSearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW next{};
  bool hasNext = false;
};

struct FolderLock {
  HANDLE mutex;
};

namespace {

constexpr DWORD kInvalidAttributes = 0xFFFFFFFF;
constexpr DWORD kDirectory = 0x10;
constexpr DWORD kReadOnly = 0x01;

std::wstring WidePath(const char* path) {
  std::wstring wide = win32::Wide(path ? path : "");
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

FILETIME Copy(const ::FILETIME& t) { return FILETIME{t.dwLowDateTime, t.dwHighDateTime}; }

// Fills `data` from a system entry; false when the name does not fit.
bool Describe(const WIN32_FIND_DATAW& entry, WIN32_FIND_DATAA* data) {
  std::string name = win32::Narrow(std::wstring(entry.cFileName));
  // Names whose narrow form reaches MAX_PATH bytes are refused, leaving room for the terminator
  // written below.
  if (name.size() >= MAX_PATH) return false;
  *data = WIN32_FIND_DATAA{};
  data->dwFileAttributes = entry.dwFileAttributes & kDirectory ? FILE_ATTRIBUTE_DIRECTORY
                                                                : FILE_ATTRIBUTE_NORMAL;
  // Read-only is only reported for files, never for directories.
  if (entry.dwFileAttributes & kReadOnly && !(entry.dwFileAttributes & kDirectory))
    data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  data->ftCreationTime = Copy(entry.ftCreationTime);
  data->ftLastAccessTime = Copy(entry.ftLastAccessTime);
  data->ftLastWriteTime = Copy(entry.ftLastWriteTime);
  // Directories report size zero.
  if (!(entry.dwFileAttributes & kDirectory)) {
    data->nFileSizeHigh = entry.nFileSizeHigh;
    data->nFileSizeLow = entry.nFileSizeLow;
  }
  name.copy(data->cFileName, name.size());
  data->cFileName[name.size()] = '\0';
  return true;
}

bool Advance(FindSearch& search, WIN32_FIND_DATAA* data) {
  // Entries whose names do not fit are skipped. The next system entry is fetched before describing
  // the current one, so hasNext is already right when this returns.
  while (search.hasNext) {
    WIN32_FIND_DATAW entry = search.next;
    search.hasNext = ::FindNextFileW(search.find, &search.next) != 0;
    if (Describe(entry, data)) return true;
  }
  return false;
}

bool RemoveTree(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A path that does not exist counts as removed.
  if (attributes == kInvalidAttributes) return true;
  // A junction or symbolic link is removed, never followed.
  if ((attributes & kDirectory) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
      } while (::FindNextFileW(find, &entry));
      ::FindClose(find);
    }
    ::SetFileAttributesW(path.c_str(), attributes & ~kReadOnly);
    return ::RemoveDirectoryW(path.c_str()) != 0;
  }
  ::SetFileAttributesW(path.c_str(), attributes & ~kReadOnly);
  if (attributes & kDirectory) return ::RemoveDirectoryW(path.c_str()) != 0;
  return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace

unsigned long GetFileAttributesA(const char* path) {
  if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  if (attributes == kInvalidAttributes) return INVALID_FILE_ATTRIBUTES;
  if (attributes & kDirectory) return FILE_ATTRIBUTE_DIRECTORY;
  return attributes & kReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

int MakeDirectory(const char* path) {
  if (!path || !*path) return -1;
  return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) ? 0 : -1;
}

bool RemoveFolderTree(const char* path) {
  if (!path || !*path) return false;
  std::wstring wide = WidePath(path);
  RemoveTree(wide);
  // Success means the path no longer exists afterwards, whatever RemoveTree returned.
  return ::GetFileAttributesW(wide.c_str()) == kInvalidAttributes;
}

bool IsAbsolutePath(const char* path) {
  if (!path) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  bool drive = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  // "\x", "/x" and "C:\x" are absolute; "C:x" and "x" are not.
  return drive && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

std::FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::wstring wide = WidePath(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // Directories are refused here before _wfopen is tried.
  if (attributes != kInvalidAttributes && (attributes & kDirectory)) return nullptr;
  std::wstring wideMode = win32::Wide(mode);
  return ::_wfopen(wide.c_str(), wideMode.c_str());
}

FindHandle FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !*pattern || !data) return INVALID_FIND_HANDLE;
  auto* search = new FindSearch;
  search->find = ::FindFirstFileW(WidePath(pattern).c_str(), &search->next);
  search->hasNext = search->find != INVALID_HANDLE_VALUE;
  // When the first match cannot be described and no later entry fits, the search is freed and the
  // call fails, as when nothing matched.
  if (!search->hasNext || !Advance(*search, data)) {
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
  if (search->find != INVALID_HANDLE_VALUE) ::FindClose(search->find);
  delete search;
  return true;
}

// A folder cannot be locked as a file here; the lock is a named mutex
// whose name comes from the folder's full path (case folded, as Windows
// paths are), so every process that locks the same folder meets it.
FolderLock* LockFolder(const char* path) {
  if (!path || !*path) return nullptr;
  std::wstring wide = WidePath(path);
  wchar_t full[32768];
  DWORD n = ::GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
  // When the full path cannot be resolved, the path as given is hashed instead.
  if (n > 0 && n < 32768) wide.assign(full, n);
  while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
  unsigned long long hash = 1469598103934665603ULL;
  // Each character is lower-cased and folded into a 64-bit hash by xor then multiply, so "C:\Data"
  // and "c:\data\" give the same mutex name.
  for (wchar_t c : wide) hash = (hash ^ unsigned(std::towlower(c))) * 1099511628211ULL;
  wchar_t name[64];
  std::swprintf(name, 64, L"zn-folder-lock-%016llx", hash);
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return nullptr;
  // Only a signalled or abandoned wait gives a lock. The mutex is not re-entrant across processes,
  // so a second lock of the same folder waits.
  DWORD result = ::WaitForSingleObject(mutex, 0xFFFFFFFF);
  // An abandoned lock (its holder died) is ours all the same.
  if (result != 0 /* signalled */ && result != WAIT_ABANDONED_0) {
    ::CloseHandle(mutex);
    return nullptr;
  }
  return new FolderLock{mutex};
}

void UnlockFolder(FolderLock* lock) {
  if (!lock) return;
  ::ReleaseMutex(lock->mutex);
  ::CloseHandle(lock->mutex);
  delete lock;
}

bool ReplaceFileAtomically(const char* path, const void* data, std::size_t size) {
  if (!path || !*path || (size > 0 && !data)) return false;
  std::wstring target = WidePath(path);
  std::size_t slash = target.rfind(L'\\');
  // The temporary file is made in the target's own folder (or "." for a bare name), so the final
  // move stays on one volume. Example: "a/b.txt" gives "a\" as the folder.
  std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  wchar_t temp[32768];
  if (!::GetTempFileNameW(folder.c_str(), L"zn", 0, temp)) return false;
  HANDLE file = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0x80, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(temp);
    return false;
  }
  bool ok = internal::WriteAll(reinterpret_cast<internal::SystemFile>(file), data, size);
  // Data is flushed before the handle is closed and the file renamed. A failed write, flush or
  // close leaves the target untouched and the temporary file deleted.
  ok = ok && ::FlushFileBuffers(file);
  ok = ::CloseHandle(file) && ok;
  if (ok)
    ok = ::MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) ::DeleteFileW(temp);
  return ok;
}

}  // namespace platform
