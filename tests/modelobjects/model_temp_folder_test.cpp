// The model temporary folder clears what ended processes left in the user
// folder, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "modelobjects/model_temp_folder.h"
#include "platform/process.h"
#include "tests/support/processes.h"

namespace {

namespace fs = std::filesystem;

std::string EndedProcess() { return std::to_string(EndedChildProcessId()); }

TEST(ModelTempFolderSweep, RemovesFoldersOfEndedProcessesOnly) {
  fs::path user = fs::temp_directory_path() / ("zn_model_temp_sweep_" + std::to_string(platform::GetCurrentProcessId()));
  fs::remove_all(user);
  fs::create_directories(user);
  const std::string ended = EndedProcess(), own = std::to_string(platform::GetCurrentProcessId()),
                    parent = std::to_string(ParentProcessId());
  struct Entry {
    std::string name;
    bool folder;
    bool removed;
  };
  const Entry entries[] = {
      {"1modelTemp" + ended, true, true},
      {"7modelTemp" + ended, true, true},         // any counter
      {"3modelTemp" + own, true, false},          // this process
      {"1modelTemp" + parent, true, false},       // a running process
      {"1modelTemp" + ended + "x", true, false},  // more after the number
      {"1modelTemp", true, false},                // no number
      {"2modelTemp" + ended, false, false},       // a file, not a folder
      {"other" + ended, true, false},
  };
  for (const Entry& e : entries) {
    if (e.folder) {
      fs::create_directories(user / e.name / "inner");
      std::ofstream(user / e.name / "inner" / "model.mdl") << "x";
    } else {
      std::ofstream(user / e.name) << "x";
    }
  }
  {
    ModelTempFolder holder;
    holder.userFolder = user.string().c_str();
    std::string made = holder.Use();
    EXPECT_TRUE(fs::is_directory(made));
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(user / e.name), !e.removed) << e.name;
  }
  fs::remove_all(user);
}

}  // namespace
