// Gives each test a folder of its own for named kernel objects and checks,
// when the test ends, that nothing was left in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

class KernelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zn_kernel_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::setenv("ZN_KERNEL_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "objects left in " << folder_;
    std::filesystem::remove_all(folder_);
    ::unsetenv("ZN_KERNEL_DIR");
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
