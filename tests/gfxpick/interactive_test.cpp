// The real gfxpick asking for what its command line leaves open, driven by
// the headless user interface: a script answers the file dialog, the mode
// chooser and the message boxes, and the transcript shows what was shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interactive_fixture.h"

namespace {

// Own settings, id → value, that a power-mode run leaves in the profile. Tests compare whole maps
// against OwnSettings, so one extra or missing row fails the check.
const std::map<std::string, unsigned long> kNvidiaRows = {
    {"0x10F9DC80", 1}, {"0x10F9DC81", 1}, {"0x10F9DC84", 0}};
// Rows that the recommended mode adds on top of kNvidiaRows. The values are written in hex here,
// while OwnSettings parses the decimal values from the JSON. Both end up as the same unsigned
// numbers.
const std::map<std::string, unsigned long> kRecommendedRows = {
    {"0x005A375C", 0x96861077}, {"0x00A879CF", 0x08416747}, {"0x101AE763", 0},
    {"0x107EFC5B", 0},          {"0x20C1221E", 1},          {"0x20FDD1F9", 0}};

// Takes `a` by value, so the caller's map is left unchanged. On a shared id, insert keeps a's
// value, which is why the joined maps hold distinct ids. Example: Join(kNvidiaRows,
// kRecommendedRows) has 3 + 6 = 9 entries.
std::map<std::string, unsigned long> Join(std::map<std::string, unsigned long> a,
                                          const std::map<std::string, unsigned long>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The script lines are used in order: "file" answers the file dialog, "click" the mode chooser,
// and "message ok" the final box.
TEST_F(InteractiveTest, NoArgumentsAsksForFileThenModeAndShowsTheDialogsAsDefined) {
  ASSERT_EQ(Run({}, {"file " + exe_, std::string("click ") + kRecommendedCaption, "message ok"}),
            0)
      << output_;
  // The transcript is compared byte for byte. A change to any title, filter, button caption,
  // rectangle or the order of what is shown fails this check.
  EXPECT_EQ(Transcript(),
            "filedialog title=\"Select Executable to Configure Graphics\" filter=\"*.exe|*.exe\" "
            "defext=\"exe\" dir=\"\" name=\"vadi.exe\" flags=0x81000 kind=open\n"
            "dialog title=\"Select Graphics Processor Mode\"\n"
            "button caption=\"High-Performance Processor with Recommended Settings\" "
            "rect=4,4,364,25\n"
            "button caption=\"High-Performance Processor with Default Settings\" rect=4,29,364,50\n"
            "button caption=\"Integrated Graphics (for troubleshooting)\" rect=4,54,364,75\n"
            "button caption=\"Remove per Application Settings, use defaults\" rect=4,79,364,100\n"
            "button caption=\"Cancel\" rect=4,121,68,142\n"
            "messagebox caption=\" Message\" text=\"Settings applied successfully\"\n");
  // The profile is looked up by the executable path, so both row sets must now be the profile's
  // own settings.
  EXPECT_EQ(OwnSettings(exe_), Join(kNvidiaRows, kRecommendedRows));
}

// Each chooser button is pressed in turn on an empty database, and the test checks what that mode
// leaves as the profile's own rows.
TEST_F(InteractiveTest, EachModeButtonWritesWhatItsModeMeans) {
  struct Case {
    const char* caption;
    std::map<std::string, unsigned long> settings;
    bool profile;
  } cases[] = {
      {kRecommendedCaption, Join(kNvidiaRows, kRecommendedRows), true},
      {kPowerCaption, kNvidiaRows, true},
      // A new profile does not select NVIDIA itself: no processor row is written.
      {kIntegratedCaption, {}, true},
  };
  for (const auto& c : cases) {
    // Dropping the database makes each case start without a profile, so rows from the previous
    // case cannot stay behind.
    std::filesystem::remove(db_);
    ASSERT_EQ(Run({"executable=" + exe_}, {std::string("click ") + c.caption, "message ok"}), 0)
        << c.caption << output_;
    EXPECT_TRUE(HasProfile(exe_)) << c.caption;
    EXPECT_EQ(OwnSettings(exe_), c.settings) << c.caption;
    // Run truncates the transcript first, so this finds only the current case's message box.
    EXPECT_NE(Transcript().find("text=\"Settings applied successfully\""), std::string::npos);
  }
}

// A command-line "power" run creates the profile without any dialog. Then the chooser's delete
// button is tried twice.
TEST_F(InteractiveTest, RemoveButtonDeletesAnExistingProfile) {
  ASSERT_EQ(Gfxpick({"executable=" + exe_, "power"}), 0);
  ASSERT_TRUE(HasProfile(exe_));
  ASSERT_EQ(Run({"executable=" + exe_}, {std::string("click ") + kDeleteCaption, "message ok"}), 0);
  EXPECT_FALSE(HasProfile(exe_));
  EXPECT_NE(Transcript().find("text=\"Settings applied successfully\""), std::string::npos);

  // Nothing left to delete: the configurator reports failure.
  ASSERT_EQ(Run({"executable=" + exe_}, {std::string("click ") + kDeleteCaption, "message ok"}), 0);
  // The exit status stays 0 even on failure; only the message box tells the two outcomes apart.
  EXPECT_NE(Transcript().find("text=\"Failed to apply settings\""), std::string::npos);
}

// Whatever the driver refuses, the user is told that the settings were not
// applied: a run reports success only when every change was made and stored.
TEST_F(InteractiveTest, EveryDriverFailureIsShownAsAFailure) {
  struct Case {
    const char* name;
    const char* caption;
    bool profileFirst;
    std::string faults;
  } cases[] = {
      {"save fails", kRecommendedCaption, false, "NvAPI_DRS_SaveSettings=-1"},
      {"deletion fails", kDeleteCaption, true, "NvAPI_DRS_DeleteProfile=-1"},
      {"a processor write fails", kPowerCaption, false, "NvAPI_DRS_SetSetting=-1@2"},
      {"a recommended write fails", kRecommendedCaption, true, "NvAPI_DRS_SetSetting=-1@1"},
      {"a 3D setting delete fails", kIntegratedCaption, true,
       "NvAPI_DRS_DeleteProfileSetting=-1@4"},
      {"application entry fails", kPowerCaption, false, "NvAPI_DRS_CreateApplication=-1"},
      {"load fails", kPowerCaption, true, "NvAPI_DRS_LoadSettings=-1"},
  };
  for (const Case& c : cases) {
    // TearDown then SetUp rebuilds the whole folder: database, trace, kernel objects, executable
    // and script. This way no case sees another case's profile.
    TearDown();
    SetUp();
    if (c.profileFirst) {
      // Some faults need an existing profile to hit, for example a deletion or a write to a
      // profile that already exists. A plain command-line run creates that profile first.
      ASSERT_EQ(Gfxpick({"executable=" + exe_, "power", "optimize"}), 0) << c.name;
    }
    ASSERT_EQ(Run({"executable=" + exe_}, {std::string("click ") + c.caption, "message ok"},
                  c.faults),
              0)
        << c.name;
    std::string shown = Transcript();
    EXPECT_NE(shown.find("text=\"Failed to apply settings\""), std::string::npos)
        << c.name << "\n" << shown;
    // Finding the failure text alone is not enough: a run that showed both messages must fail too.
    EXPECT_EQ(shown.find("Settings applied successfully"), std::string::npos) << c.name;
  }
}

// Each listed way of dismissing the file dialog or the chooser must end the run before the driver
// is touched.
TEST_F(InteractiveTest, CancellingEndsTheRunWithoutDriverCallOrMessage) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> script;
  } cases[] = {
      {{}, {"file cancel"}},
      {{"executable=" + exe_}, {"click Cancel"}},
      {{"executable=" + exe_}, {"key Escape"}},
      {{"executable=" + exe_}, {"close"}},
      {{"executable=" + exe_}, {"key Alt+F4"}},
      {{}, {"file " + exe_, "key Escape"}},
  };
  for (const auto& c : cases) {
    // The last script line labels the case in failure output.
    EXPECT_EQ(Run(c.words, c.script), 0) << c.script.back() << output_;
    // A trace without "Session" means no driver session was opened. TakeTrace also empties the
    // trace, so the next case starts clean.
    EXPECT_EQ(TakeTrace().find("Session"), std::string::npos) << c.script.back();
    EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << c.script.back();
    // The database file is checked as a second sign that the driver was never reached; it stays
    // absent across all cases.
    EXPECT_FALSE(std::filesystem::exists(db_)) << "no driver session: " << c.script.back();
  }
}

// A mode on the command line settles the chooser's question, so only the path is asked for and no
// result box follows.
TEST_F(InteractiveTest, PowerWithoutExecutableAsksOnlyForTheFile) {
  ASSERT_EQ(Run({"power"}, {"file " + exe_}), 0) << output_;
  std::string shown = Transcript();
  // rfind with position 0 is a starts-with test: the file dialog must be the very first thing
  // shown.
  EXPECT_EQ(shown.rfind("filedialog ", 0), 0u);
  EXPECT_EQ(shown.find("\ndialog title="), std::string::npos) << "no chooser";
  EXPECT_EQ(shown.find("messagebox"), std::string::npos) << "no message";
  EXPECT_EQ(OwnSettings(exe_), kNvidiaRows);
}

// The chooser's answer is added to the command-line flags instead of replacing them.
TEST_F(InteractiveTest, ChooserModeIsAddedToTheCommandLineFlags) {
  // "optimize" from the command line plus the chooser's "power".
  ASSERT_EQ(Run({"executable=" + exe_, "optimize"},
                {std::string("click ") + kPowerCaption, "message ok"}),
            0);
  EXPECT_NE(Transcript().find("dialog title=\"Select Graphics Processor Mode\""),
            std::string::npos);
  // The command-line "optimize" combined with the chooser's power mode gives the recommended rows
  // as well.
  EXPECT_EQ(OwnSettings(exe_), Join(kNvidiaRows, kRecommendedRows));

  // "default" from the command line plus the chooser's "power" deletes.
  ASSERT_EQ(Run({"executable=" + exe_, "default"},
                {std::string("click ") + kPowerCaption, "message ok"}),
            0);
  // This second run works on the same database. "default" beside the chooser's power deletes the
  // profile the first run made.
  EXPECT_FALSE(HasProfile(exe_));
}

// Initialize fails in the child, so two boxes appear. The script holds one "message ok" for each.
TEST_F(InteractiveTest, UnreachableDriverShowsTwoMessagesInTurn) {
  ASSERT_EQ(Run({"executable=" + exe_}, {std::string("click ") + kPowerCaption, "message ok",
                                         "message ok"},
                "NvAPI_Initialize=-6"),
            0)
      << output_;
  std::string shown = Transcript();
  auto first = shown.find(
      "messagebox caption=\" Message\" text=\"Nvidia Graphics Card not detected or failed to "
      "connect to the driver\"");
  auto second = shown.find("messagebox caption=\" Message\" text=\"Failed to apply settings\"");
  ASSERT_NE(first, std::string::npos) << shown;
  ASSERT_NE(second, std::string::npos) << shown;
  // The connection message must come before the failure message.
  EXPECT_LT(first, second);
}

// Clearing the extra entries removes the headless user interface. ChildEnvironment also drops
// DISPLAY and WAYLAND_DISPLAY, so the child has no way to show a dialog.
TEST_F(InteractiveTest, WithoutADisplayTheQuestionsCountAsCancelled) {
  extraEnvironment_.clear();  // no user interface at all
  struct Case {
    std::vector<std::string> words;
    const char* said;
  } cases[] = {
      {{}, "no display: the file dialog \"Select Executable to Configure Graphics\" cannot be "
           "shown; it counts as cancelled\n"},
      {{"executable=" + exe_}, "no display: the dialog \"Select Graphics Processor Mode\" cannot "
                               "be shown; it counts as cancelled\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Gfxpick(c.words), 0);
    // The only output is the one line naming the dialog that counted as cancelled.
    EXPECT_EQ(output_, c.said);
    // No session is traced and no database is made: a dialog that cannot be shown ends the run
    // like a cancel.
    EXPECT_EQ(TakeTrace().find("Session"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(db_));
  }
}

TEST_F(InteractiveTest, NonAsciiPathFromTheDialogReachesTheDriverIntact) {
  // The folder and file names contain multi-byte UTF-8 sequences as well as spaces.
  std::string path = dir_ + "/Jeu \xC3\xA9t\xC3\xA9/caf\xC3\xA9 \xE2\x82\xAC.exe";
  // Made from UTF-8 explicitly: a narrow path is the ANSI code page on Windows.
  std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "MZ";
  // The path arrives only through the dialog script, so the child's own decoding of the answer is
  // what is being checked.
  ASSERT_EQ(Run({"power"}, {"file " + path}), 0) << output_;
  EXPECT_TRUE(HasProfile(path));
  // The trace line must hold the path byte for byte, on a line of its own.
  EXPECT_NE(TakeTrace().find("\n" + path + "\n"), std::string::npos);
}

}  // namespace
