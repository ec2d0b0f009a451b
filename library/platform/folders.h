// Well-known folders: the XDG-style counterparts of the Windows folders the
// library asks for, each overridable from the environment (for tests, or to
// relocate an installation).
//
//   System        ZN_SYSTEM_DIR     else <folder of the executable>/../lib/gfxpick
//   CommonAppData ZN_COMMON_APPDATA else first of $XDG_CONFIG_DIRS, else /etc/xdg
//   AppData       ZN_APPDATA        else $XDG_CONFIG_HOME, else ~/.config
//   LocalAppData  ZN_LOCAL_APPDATA  else $XDG_DATA_HOME, else ~/.local/share
//   State         ZN_STATE_DIR      else $XDG_STATE_HOME, else ~/.local/state
//   Temp          ZN_TEMP_DIR       else $TMPDIR, else /tmp
//   Documents     ZN_DOCUMENTS_DIR  else ~/Documents
#pragma once

#include <string>

namespace platform {

enum class Folder { System, CommonAppData, AppData, LocalAppData, State, Temp, Documents };

// The environment variable that replaces a folder (tests point folders
// elsewhere with it); the same names on every system.
const char* FolderOverrideVariable(Folder folder);

// The folder's path without a trailing separator. With `create` set, a
// missing folder is created with its parents (failures are not reported;
// the path is returned all the same).
std::string GetFolderPath(Folder folder, bool create = false);

// The folder holding the run-time-loaded libraries (GetSystemDirectory).
inline std::string GetSystemDirectory() { return GetFolderPath(Folder::System); }

// Creates a folder and its parents; true when it exists afterwards.
bool CreateFolderChain(const std::string& path);

}  // namespace platform
