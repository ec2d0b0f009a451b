/*
 * Tests folder lookup: override variables, the system folder relative to the executable, and
 * creation of missing folders.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/process.h"
#include "tests/support/environment.h"

namespace {

TEST(Folders, OverrideWinsAndTrailingSlashIsDropped) {
  SetEnvironment("ZN_TEMP_DIR", "/some/where//");
  // Both trailing slashes are dropped.
  EXPECT_EQ(platform::GetFolderPath(platform::Folder::Temp), "/some/where");
  UnsetEnvironment("ZN_TEMP_DIR");
  SetEnvironment("XDG_STATE_HOME", "/x/state");
  // With ZN_STATE_DIR unset, XDG_STATE_HOME supplies the state folder.
  UnsetEnvironment("ZN_STATE_DIR");
  EXPECT_EQ(platform::GetFolderPath(platform::Folder::State), "/x/state");
  UnsetEnvironment("XDG_STATE_HOME");
}

TEST(Folders, SystemFolderDefaultsBesideTheExecutable) {
  UnsetEnvironment("ZN_SYSTEM_DIR");
  std::string dir = platform::GetSystemDirectory();
  EXPECT_NE(dir.find("/../lib/gfxpick"), std::string::npos) << dir;
}

TEST(Folders, CreateAsksForTheWholeChain) {
  auto base = std::filesystem::temp_directory_path() / ("zn_folders_" + std::to_string(platform::GetCurrentProcessId()));
  std::filesystem::remove_all(base);
  SetEnvironment("ZN_COMMON_APPDATA", (base / "a" / "b").c_str());
  // Passing true creates base, a and b, none of which exist after remove_all.
  std::string path = platform::GetFolderPath(platform::Folder::CommonAppData, true);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  UnsetEnvironment("ZN_COMMON_APPDATA");
  std::filesystem::remove_all(base);
}

}  // namespace
