// The framework's common file dialog.
#pragma once

#include <string>

#include "platform/file_dialog.h"
#include "platform/framework/cwnd.h"

namespace framework {

class CFileDialog : public CObject {
 public:
  // `filter` is a list of description|pattern pairs separated by '|' (ending
  // in "||"); `fileName` the initial file name. The newer dialog style is
  // the only one here, so `vistaStyle` changes nothing.
  CFileDialog(bool openFileDialog, const char* defaultExtension = nullptr,
              const char* fileName = nullptr,
              unsigned long flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT,
              const char* filter = nullptr, CWnd* parent = nullptr, unsigned long size = 0,
              bool vistaStyle = true);

  // IDOK when the user accepted a file, IDCANCEL otherwise.
  virtual int DoModal();
  // The chosen path (the request's file buffer).
  std::string GetPathName() const;

  // The request; callers may point lpstrFile elsewhere and set nMaxFile.
  platform::OPENFILENAMEA m_ofn;

 private:
  bool open_;
  std::string filter_;
  std::string defaultExtension_;
  char fileBuffer_[260] = {};
};

}  // namespace framework
