// The common file-open and file-save dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace platform {

// Options.
constexpr unsigned long OFN_READONLY = 0x00000001;
constexpr unsigned long OFN_OVERWRITEPROMPT = 0x00000002;
constexpr unsigned long OFN_HIDEREADONLY = 0x00000004;
constexpr unsigned long OFN_PATHMUSTEXIST = 0x00000800;
constexpr unsigned long OFN_FILEMUSTEXIST = 0x00001000;
constexpr unsigned long OFN_EXPLORER = 0x00080000;

// Errors (CommDlgExtendedError).
constexpr unsigned long CDERR_STRUCTSIZE = 0x0001;
constexpr unsigned long CDERR_INITIALIZATION = 0x0002;
constexpr unsigned long FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAMEA {
  unsigned long lStructSize = sizeof(OPENFILENAMEA);
  WindowHandle hwndOwner = nullptr;
  // Pairs of description and pattern, each ended by a zero byte, the list
  // ended by a second zero byte.
  const char* lpstrFilter = nullptr;
  unsigned long nFilterIndex = 0;
  // In: initial file name; out: the chosen path.
  char* lpstrFile = nullptr;
  unsigned long nMaxFile = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  unsigned long Flags = 0;
  unsigned short nFileOffset = 0;
  unsigned short nFileExtension = 0;
  const char* lpstrDefExt = nullptr;
};

// Show the dialog modally (the owner is disabled meanwhile). True when the
// user accepted a file; false when cancelled (CommDlgExtendedError 0) or on
// an error (CommDlgExtendedError says which).
bool GetOpenFileNameA(OPENFILENAMEA* request);
bool GetSaveFileNameA(OPENFILENAMEA* request);
unsigned long CommDlgExtendedError();

// What a backend sees of a file dialog.
struct FileDialogRequest {
  bool save = false;
  WindowHandle owner = nullptr;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  std::string defaultExtension;
  std::string initialDir;
  std::string fileName;
  unsigned long flags = 0;
};

// Splits a filter list in the OPENFILENAMEA form; a description without a
// pattern is dropped.
std::vector<std::pair<std::string, std::string>> ParseFilterList(const char* filter);

}  // namespace platform
