// Runs the real gfxpick and drs-inspect as child processes against a
// temporary driver database, with the debugger output in a temporary file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_folder.h"

inline const std::string kGfxpick = ZN_BINARY_DIR "/bin/gfxpick";
inline const std::string kInspect = ZN_BINARY_DIR "/bin/drs-inspect";

class GfxpickDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTemporaryFolder("gfxpick_e2e");
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/driver.db";
    trace_ = dir_ + "/trace.txt";
    kernelDir_ = dir_ + "/kernel";
  }
  void TearDown() override {
    // Under Wine a file a child wrote may stay open a moment after its end.
    std::error_code error;
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::filesystem::remove_all(dir_, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "cannot remove " << dir_ << ": " << error.message();
  }

  // The environment of a child: ours, minus anything that would redirect
  // it, plus the test's database, trace and faults.
  std::vector<std::string> ChildEnvironment(const std::string& faults,
                                            const std::string& trace) const {
    // The extra entries come first: the first of two same-named entries wins.
    std::vector<std::string> env(extraEnvironment_.begin(), extraEnvironment_.end());
    for (const std::string& entry : CurrentEnvironment()) {
      // The system folder stays: where the run has put the driver library.
      bool systemFolder = entry.rfind("ZN_SYSTEM_DIR=", 0) == 0;
      if (!systemFolder && (entry.rfind("ZN_", 0) == 0 || entry.rfind("GFXPICK_", 0) == 0)) continue;
      // No real display either: a test that wants one says so.
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
      env.push_back(entry);
    }
    env.push_back("GFXPICK_DRIVER_DB=" + db_);
    env.push_back("ZN_DEBUG_OUTPUT=" + trace);
    // The runs of one test share their named kernel objects, and only they.
    env.push_back("ZN_KERNEL_DIR=" + kernelDir_);
    if (!faults.empty()) env.push_back("GFXPICK_DRIVER_FAULTS=" + faults);
    return env;
  }

  // Starts a program; its standard output and error go to `output`.
  ProcessId Spawn(const std::vector<std::string>& args, const std::string& faults = "",
                  const std::string& output = "/dev/null", const std::string& trace = "") const {
    return SpawnProgram(args, ChildEnvironment(faults, trace.empty() ? trace_ : trace), output);
  }

  static int Wait(ProcessId process) { return WaitProgram(process); }

  // Runs gfxpick; returns its exit status; `output_` holds what it printed.
  int Gfxpick(const std::vector<std::string>& words, const std::string& faults = "") {
    std::vector<std::string> args{kGfxpick};
    args.insert(args.end(), words.begin(), words.end());
    int status = Wait(Spawn(args, faults, dir_ + "/out.txt"));
    output_ = ReadTextOutput(dir_ + "/out.txt");
    return status;
  }

  // drs-inspect's answer, or "" when it fails.
  std::string Inspect(const std::vector<std::string>& words) {
    std::vector<std::string> args{kInspect};
    args.insert(args.end(), words.begin(), words.end());
    int status = Wait(Spawn(args, "", dir_ + "/inspect.txt"));
    return status == 0 ? ReadTextOutput(dir_ + "/inspect.txt") : "";
  }

  bool HasProfile(const std::string& name) {
    std::string list = Inspect({"list"});
    return ("\n" + list).find("\n" + name + "\n") != std::string::npos;
  }

  std::string TakeTrace() {
    std::string text = ReadWholeFile(trace_);
    std::ofstream(trace_, std::ios::trunc).close();
    return text;
  }

  std::string dir_, db_, trace_, output_, kernelDir_;
  // More NAME=value entries for every child (for example the user interface).
  std::vector<std::string> extraEnvironment_;
};

