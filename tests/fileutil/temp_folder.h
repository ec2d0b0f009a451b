// A fresh folder per test, removed with its contents afterwards.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/file_system.h"

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zn-fileutil-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempFolder() {
    if (!path_.empty()) platform::RemoveFolderTree(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `bytes` into the file `name` of this folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string full = *this / name;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }

 private:
  std::string path_;
};
