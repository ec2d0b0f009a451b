/*
 * Resolves standard folders: a per-folder override variable wins, otherwise XDG-style environment
 * variables with fallbacks under HOME or /tmp. Trailing slashes are stripped, and the folder chain
 * is created on request.
 */
#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/process.h"

namespace platform {
namespace {

std::string Env(const char* name) { return GetEnvironmentVariable(name); }

std::string Home() {
  std::string home = Env("HOME");
  // An empty HOME falls back to /tmp.
  return home.empty() ? std::string("/tmp") : home;
}

// Stops at one character so "/" stays root: "/a//" becomes "/a".
std::string StripTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FirstOfList(const std::string& list) {
  auto colon = list.find(':');
  // XDG_CONFIG_DIRS is colon-separated; only its first entry is used: "/etc/a:/etc/b" gives
  // "/etc/a".
  return colon == std::string::npos ? list : list.substr(0, colon);
}

std::string DefaultPath(Folder folder) {
  switch (folder) {
    case Folder::System: {
      std::string exe = GetModuleFileName();
      auto slash = exe.rfind('/');
      std::string dir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
      // Relative to the executable's own folder.
      return dir + "/../lib/gfxpick";
    }
    case Folder::CommonAppData: {
      std::string dirs = FirstOfList(Env("XDG_CONFIG_DIRS"));
      return dirs.empty() ? std::string("/etc/xdg") : dirs;
    }
    case Folder::AppData: {
      std::string v = Env("XDG_CONFIG_HOME");
      return v.empty() ? Home() + "/.config" : v;
    }
    case Folder::LocalAppData: {
      std::string v = Env("XDG_DATA_HOME");
      return v.empty() ? Home() + "/.local/share" : v;
    }
    case Folder::State: {
      std::string v = Env("XDG_STATE_HOME");
      return v.empty() ? Home() + "/.local/state" : v;
    }
    case Folder::Temp: {
      std::string v = Env("TMPDIR");
      return v.empty() ? std::string("/tmp") : v;
    }
    case Folder::Documents:
      return Home() + "/Documents";
  }
  // Reached only for a Folder value no case names.
  return "/tmp";
}

}  // namespace

std::string GetFolderPath(Folder folder, bool create) {
  std::string path = Env(FolderOverrideVariable(folder));
  if (path.empty()) path = DefaultPath(folder);
  path = StripTrailingSlash(path);
  // The creation result is ignored; the path is returned either way.
  if (create) CreateFolderChain(path);
  return path;
}

bool CreateFolderChain(const std::string& path) {
  if (path.empty()) return false;
  // Starting at 1 keeps a leading '/' from yielding an empty prefix; "/a/b" makes "/a", then
  // "/a/b".
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string prefix = path.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
        // Keep going: a later component may still exist (permissions on a
        // parent we only traverse).
      }
    }
  }
  struct stat st;
  // Success means the final path is a directory, whatever intermediate mkdir calls returned.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
