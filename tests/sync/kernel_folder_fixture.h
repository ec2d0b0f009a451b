// Gives each test a folder of its own for named kernel objects and checks,
// when the test ends, that nothing was left in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

class KernelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("zn_kernel");
    ASSERT_FALSE(folder_.empty());
    SetEnvironment("ZN_KERNEL_DIR", folder_);
  }
  void TearDown() override {
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "objects left in " << folder_;
    std::filesystem::remove_all(folder_);
    UnsetEnvironment("ZN_KERNEL_DIR");
  }
  // Every file in the folder, the lock file included.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::string folder_;
};
