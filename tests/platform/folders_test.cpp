#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace {

TEST(Folders, OverrideWinsAndTrailingSlashIsDropped) {
  ::setenv("ZN_TEMP_DIR", "/some/where//", 1);
  EXPECT_EQ(platform::GetFolderPath(platform::Folder::Temp), "/some/where");
  ::unsetenv("ZN_TEMP_DIR");
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  ::unsetenv("ZN_STATE_DIR");
  EXPECT_EQ(platform::GetFolderPath(platform::Folder::State), "/x/state");
  ::unsetenv("XDG_STATE_HOME");
}

TEST(Folders, SystemFolderDefaultsBesideTheExecutable) {
  ::unsetenv("ZN_SYSTEM_DIR");
  std::string dir = platform::GetSystemDirectory();
  EXPECT_NE(dir.find("/../lib/gfxpick"), std::string::npos) << dir;
}

TEST(Folders, CreateAsksForTheWholeChain) {
  auto base = std::filesystem::temp_directory_path() / ("zn_folders_" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);
  ::setenv("ZN_COMMON_APPDATA", (base / "a" / "b").c_str(), 1);
  std::string path = platform::GetFolderPath(platform::Folder::CommonAppData, true);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  ::unsetenv("ZN_COMMON_APPDATA");
  std::filesystem::remove_all(base);
}

}  // namespace
