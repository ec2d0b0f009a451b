/*
 * Makes unique scratch folders for tests. MakeTemporaryFolder creates one folder, and TempFolder
 * owns a folder made that way under the system temporary folder and deletes its whole tree in its
 * destructor. PerUserTag gives a string that differs between users for names in shared folders.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/file_system.h"

std::string MakeTemporaryFolder(const std::string& prefix, const std::string& base) {
  std::filesystem::path folder = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
#ifdef _WIN32
  // No mkdtemp here: random names until one is new (create_directory fails
  // on an existing one, so two processes never share a folder).
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = prefix + "-";
    // Six characters drawn from the 36 letters and digits; sizeof counts the terminating zero,
    // hence the minus one.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::error_code error;
    if (std::filesystem::create_directory(folder / name, error)) return (folder / name).string();
  }
  return {};
#else
  std::string pattern = (folder / (prefix + "-XXXXXX")).string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, zero-terminated copy of
  // the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // A null result means no folder was made, which gives the empty string.
  return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
#endif
}

TempFolder::TempFolder(const std::string& prefix) : path_(MakeTemporaryFolder(prefix)) {}

TempFolder::~TempFolder() {
  // An empty path means construction failed, so there is nothing to remove.
  if (!path_.empty()) platform::RemoveFolderTree(path_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = *this / name;
  std::ofstream(full, std::ios::binary) << bytes;
  return full;
}

std::string PerUserTag() {
#ifdef _WIN32
  const char* user = std::getenv("USERNAME");
  return user ? user : "user";
#else
  return std::to_string(::getuid());
#endif
}
