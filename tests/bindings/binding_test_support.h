// Folders for the binding tests: which libraries the system folder holds,
// and a scratch folder for settings files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace binding_test {

// ZN_SYSTEM_DIR for the life of the object.
class ScopedSystemDir {
 public:
  explicit ScopedSystemDir(const std::string& dir) { Point(dir); }
  ~ScopedSystemDir() { UnsetEnvironment("ZN_SYSTEM_DIR"); }
  void Point(const std::string& dir) { SetEnvironment("ZN_SYSTEM_DIR", dir.c_str()); }
};

// The real libraries, one lacking an export each, and none at all.
inline std::string RealLibraries() { return ZN_MODULE_DIR; }
inline std::string IncompleteLibraries() { return ZN_INCOMPLETE_LIBRARY_DIR; }

class ScratchDir {
 public:
  ScratchDir() {
    path_ = MakeTemporaryFolder("bindings-test");
  }
  ~ScratchDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace binding_test
