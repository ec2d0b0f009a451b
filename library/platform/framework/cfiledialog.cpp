/*
 * Wraps the open and save common dialogs. The constructor fills the request m_ofn and points it at
 * buffers this object owns, so the object must outlive any use of the request. DoModal runs the
 * dialog that open_ selects, and GetPathName reads the path back from the request's file buffer.
 */
#include "platform/framework/cfiledialog.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"

namespace framework {

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExtension, const char* fileName,
                         unsigned long flags, const char* filter, CWnd* parent, unsigned long, bool)
    : open_(openFileDialog) {
  if (filter) {
    filter_ = filter;
    // Each '|' becomes a zero, so "Text|*.txt||" turns into "Text\0*.txt\0\0", and the push adds
    // one more zero.
    for (char& c : filter_)
      if (c == '|') c = '\0';
    filter_.push_back('\0');  // the list ends with a double zero even without "||"
  }
  if (defaultExtension) defaultExtension_ = defaultExtension;
  // snprintf keeps at most 259 characters and always terminates the buffer.
  if (fileName) std::snprintf(fileBuffer_, sizeof fileBuffer_, "%s", fileName);
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
  m_ofn.lpstrFile = fileBuffer_;
  m_ofn.nMaxFile = sizeof fileBuffer_;
  m_ofn.lpstrDefExt = defaultExtension ? defaultExtension_.c_str() : nullptr;
  m_ofn.Flags = flags | platform::OFN_EXPLORER;
}

int CFileDialog::DoModal() {
  bool accepted = open_ ? platform::GetOpenFileNameA(&m_ofn) : platform::GetSaveFileNameA(&m_ofn);
  return accepted ? platform::IDOK : platform::IDCANCEL;
}

std::string CFileDialog::GetPathName() const {
  if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0) return {};
  // strnlen caps the length at nMaxFile, so an unterminated buffer is not read past its size.
  return std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
}

}  // namespace framework
