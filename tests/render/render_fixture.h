// The fixture of the tests that need a real OpenGL context: the shared
// context (skipped, saying why, when none can be had), a folder of the
// test's own that is also the user folder (so "morwick.ini" is read from
// it), and the debugger output captured in a file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fileutil/lisp_variables.h"
#include "gl_context.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace render_test {

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FolderAndTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("render_test");
    ASSERT_FALSE(folder_.empty());
    trace_ = folder_ + "/trace.txt";
    SetEnvironment("ZN_DEBUG_OUTPUT", trace_.c_str());
    std::string user = folder_ + "/";
    ASSERT_LT(user.size(), kUserDirectorySize);
    std::memcpy(UserDirectoryBuffer(), user.c_str(), user.size() + 1);
  }
  void TearDown() override {
    UnsetEnvironment("ZN_DEBUG_OUTPUT");
    UserDirectoryBuffer()[0] = '\0';
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  std::string DebugOutput() const { return ReadWholeFile(trace_); }
  void ClearDebugOutput() const { std::filesystem::remove(trace_); }

  // "exedir$" names the test's folder (without a final separator, which
  // the loader adds); shader files go to its 3dview/shaders.
  void UseOwnShaderFolder() const {
    WriteFile(folder_ + "/morwick.ini", "[Morwick/lisp]\nexedir$=" + folder_ + "\n");
  }
  void WriteShader(const std::string& name, const std::string& text) const {
    WriteFile(folder_ + "/3dview/shaders/" + name, text);
  }

  std::string folder_;
  std::string trace_;
};

class RealGl : public FolderAndTrace {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::SharedContext(&why)) GTEST_SKIP() << "no OpenGL context can be had: " << why;
    FolderAndTrace::SetUp();
  }
};

}  // namespace render_test
