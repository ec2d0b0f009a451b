#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file_system.h"

std::string MakeTemporaryFolder(const std::string& prefix, const std::string& base) {
  std::filesystem::path folder = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
  std::string pattern = (folder / (prefix + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

TempFolder::TempFolder(const std::string& prefix) : path_(MakeTemporaryFolder(prefix)) {}

TempFolder::~TempFolder() {
  if (!path_.empty()) platform::RemoveFolderTree(path_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = *this / name;
  std::ofstream(full, std::ios::binary) << bytes;
  return full;
}
