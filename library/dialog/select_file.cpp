/*
 * Builds a common-file-dialog filter, an initial folder and a file name from a default path and an
 * extension list. It runs the dialog modally over the window that FindOwnerWindow finds and copies
 * the chosen path out only when it fits. Input that would overflow the dialog's fixed buffers is
 * traced and refused with the cancelled result before anything is shown.
 */
#include "dialog/select_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "dialog/pop_dialog.h"
#include "fileutil/file_names.h"
#include "platform/file_dialog.h"
#include "platform/framework/cfiledialog.h"
#include "platform/message_box.h"
#include "qs_string/format.h"
#include "shell/user_message.h"

namespace {

constexpr int kOpenWithoutConditions = 0x20;
// The file buffer the dialog gets: the longest path and its terminator.
constexpr unsigned long kFileBufferLength = kMaxChosenPath + 1;

// Splits on ',' and ';' and drops empty pieces, so "txt,,log;" gives txt and log; spaces stay part
// of an extension.
std::vector<std::string> SplitExtensions(const char* list) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == ';' || *p == '\0') {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
    } else {
      piece.push_back(*p);
    }
  }
  return out;
}

}  // namespace

int SelectFile(const char* title, const char* defaultPath, const char* extensions, int mode,
               char* chosenPath, std::size_t chosenPathSize) {
  if (!title) title = "";
  if (!defaultPath) defaultPath = "";
  if (!extensions) extensions = "";
  if (std::strlen(extensions) > kMaxFilterText) {
    Trace("SelectFile: the extension list is longer than %d characters\n", int(kMaxFilterText));
    return kSelectFileCancelled;
  }

  std::string filter, defaultExtension;
  // defaultExtension ends up as the last extension in the list. For "txt,log", mode 0 builds
  // "*.txt; *.log" and then "*.txt; *.log|*.txt; *.log||", a single combined entry. Other modes
  // build "*.txt|*.txt|*.log|*.log|", one entry per extension.
  for (const std::string& extension : SplitExtensions(extensions)) {
    defaultExtension = extension;
    if (mode == 0) {
      if (!filter.empty()) filter += "; ";
      filter += "*." + extension;
    } else {
      filter += "*." + extension + "|*." + extension + "|";
    }
  }
  if (mode == 0) filter = filter + "|" + filter + "||";
  if (filter.size() > kMaxFilterText) {
    Trace("SelectFile: the filter is longer than %d characters\n", int(kMaxFilterText));
    return kSelectFileCancelled;
  }

  char directory[260] = "";
  GetDirectoryPart(defaultPath, directory, sizeof directory);
  // The name part is what follows the last slash or backslash. It is checked against
  // kMaxInitialFileName before the copy, so fileName never holds a cut name.
  const char* namePart = defaultPath;
  for (const char* p = defaultPath; *p; ++p)
    if (*p == '/' || *p == '\\') namePart = p + 1;
  if (std::strlen(namePart) > kMaxInitialFileName) {
    Trace("SelectFile: the file name of \"%s\" is longer than %d characters\n", defaultPath,
          int(kMaxInitialFileName));
    return kSelectFileCancelled;
  }
  char fileName[kMaxInitialFileName + 1] = "";
  GetFileNamePart(defaultPath, fileName, sizeof fileName);

  unsigned long flags = mode == 0                              ? platform::OFN_FILEMUSTEXIST
                        : (mode & kOpenWithoutConditions) != 0 ? 0UL
                                                               : platform::OFN_OVERWRITEPROMPT;
  bool open = mode == 0 || (mode & kOpenWithoutConditions) != 0;
  platform::WindowHandle owner = FindOwnerWindow();
  framework::CFileDialog dialog(open, defaultExtension.c_str(), fileName, flags, filter.c_str(),
                                owner ? framework::CWnd::FromHandle(owner) : nullptr);
  // The buffer has one byte more than nMaxFile reports to the dialog, and it starts with the
  // initial file name.
  char fileBuffer[kFileBufferLength + 1] = "";
  std::snprintf(fileBuffer, sizeof fileBuffer, "%s", fileName);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = directory;
  dialog.m_ofn.lpstrFile = fileBuffer;
  dialog.m_ofn.nMaxFile = kFileBufferLength;
  if (dialog.DoModal() != platform::IDOK) return kSelectFileCancelled;

  std::string chosen = dialog.GetPathName();
  // The limit is the smaller of kMaxChosenPath and the room left beside the terminator. A size of
  // 100 allows 99 characters, and a size of 0 gives a limit of 0, so every path is refused.
  std::size_t limit = chosenPathSize == 0 ? 0 : std::min(kMaxChosenPath, chosenPathSize - 1);
  // A cut path would name another file: a path that does not fit is refused.
  if (!chosenPath || chosen.size() > limit) {
    Trace("SelectFile: the chosen path does not fit its buffer\n");
    return kSelectFileCancelled;
  }
  std::memcpy(chosenPath, chosen.c_str(), chosen.size() + 1);
  return kSelectFileAccepted;
}
