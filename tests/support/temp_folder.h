// A fresh folder in the temporary folder for one test, removed with its contents when the
// object goes.
#pragma once

#include <string>

class TempFolder {
 public:
  // The folder is named <prefix>-XXXXXX; path() is empty when it could not
  // be made.
  explicit TempFolder(const std::string& prefix = "zn-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `bytes` into the file `name` of this folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Makes a fresh folder <base>/<prefix>-XXXXXX that the caller removes (base:
// the system's temporary folder when empty); its path, or "" when it could
// not be made.
std::string MakeTemporaryFolder(const std::string& prefix, const std::string& base = "");

// Tells this user's files from other users' in a shared temporary folder
// (the user id on POSIX, the user name on Windows); the same in every
// process of the user.
std::string PerUserTag();
