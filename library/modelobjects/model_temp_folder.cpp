/*
 * Makes, finds and removes the per-process temporary folder. Use builds the folder on its first
 * call under the user folder and caches the result. Before building it, Use sweeps away the
 * folders left by processes that have ended, and the destructor removes the folder again.
 * CurrentModelTempFolder hands out the holder set through SetModelTempFolder, or else a static one
 * of its own.
 */
#include "modelobjects/model_temp_folder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileutil/directories.h"
#include "fileutil/lisp_variables.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/process_watch.h"

namespace {

// The process number of a folder named "...modelTemp<number>", 0 for any
// other name (a name with more after the number is not one of ours).
unsigned long ModelTempProcess(const char* name) {
  static const char kTag[] = "modelTemp";
  // Every occurrence of the tag is tried, and it counts only when digits run from it to the end of
  // the name: "3modelTemp4120" gives 4120, "modelTemp12x" gives 0.
  for (const char* at = std::strstr(name, kTag); at; at = std::strstr(at + 1, kTag)) {
    const char* digit = at + sizeof kTag - 1;
    unsigned long number = 0;
    const char* p = digit;
    for (; *p >= '0' && *p <= '9'; ++p) {
      // A number too long for unsigned long stops on a digit, so that name is not taken as one of
      // ours.
      if (number > (ULONG_MAX - 9) / 10) break;
      number = number * 10 + unsigned(*p - '0');
    }
    if (p != digit && *p == '\0') return number;
  }
  return 0;
}

// Removes the folders that ended processes left under `base` (ending in '/').
void SweepEndedProcesses(const std::string& base) {
  platform::WIN32_FIND_DATAA entry;
  platform::FindHandle search = platform::FindFirstFileA((base + "*").c_str(), &entry);
  if (search == platform::INVALID_FIND_HANDLE) return;
  // Folders are collected first and removed only after the search is closed, so the listing does
  // not change while it is read.
  std::vector<std::string> ended;
  do {
    if (!(entry.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY)) continue;
    unsigned long process = ModelTempProcess(entry.cFileName);
    if (process && !platform::IsProcessRunning(process)) ended.push_back(base + entry.cFileName);
  } while (platform::FindNextFileA(search, &entry));
  platform::FindClose(search);
  for (const std::string& folder : ended) platform::RemoveFolderTree(folder.c_str());
}

}  // namespace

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
  SweepEndedProcesses(base);
  std::string folder;
  // The prefix n lets several folders share one process id; the first n without an existing folder
  // is taken.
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
  // Built on the first call and destroyed at program exit, when it removes its folder if it made
  // one.
  static ModelTempFolder own;
  return given ? *given : own;
}
