// The common file dialog: checks the request, disables the owner while the
// backend shows the dialog, and returns the chosen path.
#include "platform/file_dialog.h"

#include <cstring>

#include "platform/ui_backend.h"

namespace platform {
namespace {

// Kept per thread, so CommDlgExtendedError reports this thread's last dialog call.
thread_local unsigned long lastDialogError = 0;

// A filter list longer than this is taken as unterminated.
constexpr std::size_t kFilterLimit = 65536;

// Reads up to the first zero byte but never more than `limit` bytes, so text without a terminator
// is cut off.
std::string Bounded(const char* text, std::size_t limit) {
  if (!text) return {};
  return std::string(text, strnlen(text, limit));
}

bool RunFileDialog(OPENFILENAMEA* request, bool save) {
  // Reset first, so a cancel leaves 0.
  lastDialogError = 0;
  if (!request || request->lStructSize != sizeof(OPENFILENAMEA)) {
    lastDialogError = CDERR_STRUCTSIZE;
    return false;
  }
  if (!request->lpstrFile || request->nMaxFile == 0 ||
      (request->hwndOwner && !IsWindow(request->hwndOwner))) {
    lastDialogError = CDERR_INITIALIZATION;
    return false;
  }
  FileDialogRequest shown;
  shown.save = save;
  shown.owner = request->hwndOwner;
  shown.title = Bounded(request->lpstrTitle, 4096);
  shown.filters = ParseFilterList(request->lpstrFilter);
  shown.defaultExtension = Bounded(request->lpstrDefExt, 4096);
  shown.initialDir = Bounded(request->lpstrInitialDir, 4096);
  // The initial name is read only within the nMaxFile bytes of the caller's buffer.
  shown.fileName = Bounded(request->lpstrFile, request->nMaxFile);
  shown.flags = request->Flags;
  WindowHandle disabledOwner = nullptr;
  if (request->hwndOwner) {
    WindowHandle root = GetAncestor(request->hwndOwner, GA_ROOT);
    // Only a root that was enabled is disabled and later enabled again, so a window that was
    // already disabled stays so.
    if (IsWindowEnabled(root)) {
      EnableWindow(root, false);
      disabledOwner = root;
    }
  }
  std::string path;
  bool accepted = SelectedUiBackend().RunFileDialog(shown, &path);
  // The root is enabled again only if it still exists, then made active.
  if (disabledOwner && IsWindow(disabledOwner)) {
    EnableWindow(disabledOwner, true);
    SetActiveWindow(disabledOwner);
  }
  if (!accepted) return false;
  // Example: nMaxFile 10 and a 12-byte path need 13 bytes, so the buffer starts with the bytes 13
  // and 0.
  if (path.size() + 1 > request->nMaxFile) {
    // The caller learns the size it needs, as far as two bytes can say it.
    lastDialogError = FNERR_BUFFERTOOSMALL;
    if (request->nMaxFile >= 2) {
      std::size_t needed = std::min<std::size_t>(path.size() + 1, 0xFFFF);
      request->lpstrFile[0] = char(needed & 0xFF);
      request->lpstrFile[1] = char((needed >> 8) & 0xFF);
    }
    return false;
  }
  std::memcpy(request->lpstrFile, path.c_str(), path.size() + 1);
  std::size_t slash = path.find_last_of("/\\");
  std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of('.');
  request->nFileOffset = static_cast<unsigned short>(std::min<std::size_t>(nameAt, 0xFFFF));
  // Both offsets index the returned path: "/tmp/a.txt" gives nFileOffset 5 and nFileExtension 7,
  // while "/tmp.d/a" gives 8, the terminator, because its dot at 4 lies in the folder part.
  std::size_t extensionAt = (dot != std::string::npos && dot >= nameAt) ? dot + 1 : path.size();
  request->nFileExtension = static_cast<unsigned short>(std::min<std::size_t>(extensionAt, 0xFFFF));
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseFilterList(const char* filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!filter) return pairs;
  std::size_t used = 0;
  const char* p = filter;
  // `used` counts the bytes read with their terminators; an empty description (the list's second
  // zero) or reaching kFilterLimit ends the loop, so "Text\0*.txt\0\0" yields one pair.
  while (used < kFilterLimit && *p) {
    std::string description = Bounded(p, kFilterLimit - used);
    used += description.size() + 1;
    p += description.size() + 1;
    if (used >= kFilterLimit || !*p) break;  // a description without a pattern
    std::string pattern = Bounded(p, kFilterLimit - used);
    used += pattern.size() + 1;
    p += pattern.size() + 1;
    pairs.emplace_back(std::move(description), std::move(pattern));
  }
  return pairs;
}

bool GetOpenFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, false); }
bool GetSaveFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, true); }
unsigned long CommDlgExtendedError() { return lastDialogError; }

}  // namespace platform
