/*
 * Maps each folder to the name of the environment variable that overrides it.
 */
#include "platform/folders.h"

namespace platform {

const char* FolderOverrideVariable(Folder folder) {
  switch (folder) {
    case Folder::System: return "ZN_SYSTEM_DIR";
    case Folder::CommonAppData: return "ZN_COMMON_APPDATA";
    case Folder::AppData: return "ZN_APPDATA";
    case Folder::LocalAppData: return "ZN_LOCAL_APPDATA";
    case Folder::State: return "ZN_STATE_DIR";
    case Folder::Temp: return "ZN_TEMP_DIR";
    case Folder::Documents: return "ZN_DOCUMENTS_DIR";
  }
  // Reached only for a value no case names, such as one cast from an integer.
  return "";
}

}  // namespace platform
