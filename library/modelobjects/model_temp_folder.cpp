#include "modelobjects/model_temp_folder.h"

#include <cstdio>
#include <string>

#include "fileutil/directories.h"
#include "fileutil/lisp_variables.h"
#include "platform/file_system.h"
#include "platform/process.h"

ModelTempFolder::~ModelTempFolder() {
  if (created && !path.IsEmpty()) platform::RemoveFolderTree(path.GetText());
}

const char* ModelTempFolder::Use() {
  if (created) return path.GetText();
  if (userFolder.IsEmpty()) {
    char text[kLispVariableMaxLength + 1] = {};
    GetLispVariable(text, sizeof text, "usrdir$");
    userFolder = text;
  }
  if (userFolder.IsEmpty()) return "";
  created = true;
  std::string base = userFolder.GetText();
  if (base.back() != '/' && base.back() != '\\') base += '/';
  std::string folder;
  for (int n = 1; n <= 999; ++n) {
    folder = base + std::to_string(n) + "modelTemp" +
             std::to_string(platform::GetCurrentProcessId()) + "/";
    if (!IsDirectory(folder.c_str())) break;
  }
  MakeDirectoryPath(folder.c_str());
  path = folder.c_str();
  return path.GetText();
}

namespace {
ModelTempFolder* given = nullptr;
}

void SetModelTempFolder(ModelTempFolder* holder) { given = holder; }

ModelTempFolder& CurrentModelTempFolder() {
  static ModelTempFolder own;
  return given ? *given : own;
}
