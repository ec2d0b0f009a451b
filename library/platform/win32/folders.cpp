/*
 * Resolves the program's well-known folders. An environment override named by
 * FolderOverrideVariable comes first; otherwise the system's known folder is used. Trailing
 * separators are then trimmed, and the folder chain is created on request. The System and Temp
 * folders fall back to fixed paths when the system query fails; known folders give an empty
 * string.
 */
#include "platform/win32/windows_api.h"

#include "platform/folders.h"
#include "platform/process.h"

namespace platform {
namespace {

std::string KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
    result = win32::Narrow(std::wstring(path));
  ::CoTaskMemFree(path);
  return result;
}

std::string DefaultPath(Folder folder) {
  switch (folder) {
    case Folder::System: {
      wchar_t buffer[32768];
      UINT n = ::GetSystemDirectoryW(buffer, 32768);
      // A result of 0 or at least the buffer size means failure or truncation, so the fixed path
      // is used.
      return n > 0 && n < 32768 ? win32::Narrow(buffer, n) : std::string("C:\\Windows\\System32");
    }
    case Folder::CommonAppData: return KnownFolder(FOLDERID_ProgramData);
    case Folder::AppData: return KnownFolder(FOLDERID_RoamingAppData);
    case Folder::LocalAppData: return KnownFolder(FOLDERID_LocalAppData);
    // State resolves to the same place as LocalAppData.
    case Folder::State: return KnownFolder(FOLDERID_LocalAppData);
    case Folder::Temp: {
      wchar_t buffer[262];
      DWORD n = ::GetTempPathW(262, buffer);
      // GetTempPathW's result, including its trailing backslash, is trimmed by GetFolderPath.
      return n > 0 && n <= 261 ? win32::Narrow(buffer, n) : std::string("C:\\Windows\\Temp");
    }
    case Folder::Documents: return KnownFolder(FOLDERID_Documents);
  }
  return {};
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string GetFolderPath(Folder folder, bool create) {
  std::string path = GetEnvironmentVariable(FolderOverrideVariable(folder));
  if (path.empty()) path = DefaultPath(folder);
  // Keep "C:\" whole; drop any other trailing separator.
  while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
  if (create) CreateFolderChain(path);
  return path;
}

bool CreateFolderChain(const std::string& path) {
  if (path.empty()) return false;
  // Every prefix ending before a separator, plus the whole path, is created in turn. Example:
  // "C:\a\b" tries "C:", "C:\a", then "C:\a\b"; the result is whether the full path ends up as a
  // directory.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || IsSeparator(path[pos])) {
      // Failures are expected for drive roots and existing parents.
      ::CreateDirectoryW(win32::Wide(path.substr(0, pos)).c_str(), nullptr);
    }
  }
  DWORD attributes = ::GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != 0xFFFFFFFF && (attributes & 0x10) != 0;
}

}  // namespace platform
