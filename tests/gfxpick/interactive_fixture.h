// The real gfxpick asking for what its command line leaves open, driven by
// the headless user interface: a script answers the file dialog, the mode
// chooser and the message boxes, and the transcript shows what was shown.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gfxpick_process.h"

class InteractiveTest : public GfxpickDriverTest {
 protected:
  void SetUp() override {
    GfxpickDriverTest::SetUp();
    exe_ = dir_ + "/Some Tool/tool.exe";
    std::filesystem::create_directories(dir_ + "/Some Tool");
    std::ofstream(exe_) << "MZ";
    script_ = dir_ + "/script.txt";
    transcript_ = dir_ + "/transcript.txt";
    extraEnvironment_ = {"ZN_UI=headless", "ZN_UI_SCRIPT=" + script_,
                         "ZN_UI_TRANSCRIPT=" + transcript_};
  }

  // Runs gfxpick with the words and the script lines; returns its status.
  int Run(const std::vector<std::string>& words, const std::vector<std::string>& script,
          const std::string& faults = "") {
    std::ofstream out(script_, std::ios::trunc);
    for (const auto& line : script) out << line << "\n";
    out.close();
    std::ofstream(transcript_, std::ios::trunc).close();
    return Gfxpick(words, faults);
  }

  std::string Transcript() { return ReadWholeFile(transcript_); }

  // The profile's own settings, id → value; empty when there is no profile.
  std::map<std::string, unsigned long> OwnSettings(const std::string& name) {
    std::map<std::string, unsigned long> settings;
    std::string json = Inspect({"--json", "show", name});
    static const std::regex setting(
        R"re("id": "(0x[0-9A-F]+)".*"value": ([0-9]+), "location": "profile")re");
    std::istringstream lines(json);
    std::string line;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (std::regex_search(line, m, setting)) settings[m[1]] = std::stoul(m[2]);
    }
    return settings;
  }

  std::string exe_, script_, transcript_;
};

inline const char* kRecommendedCaption = "High-Performance Processor with Recommended Settings";
inline const char* kPowerCaption = "High-Performance Processor with Default Settings";
inline const char* kIntegratedCaption = "Integrated Graphics (for troubleshooting)";
inline const char* kDeleteCaption = "Remove per Application Settings, use defaults";
