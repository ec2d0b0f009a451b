// Backend selection from the environment. With no display and no ZN_UI:
// message boxes go to standard error, dialogs that need a person count as
// cancelled; ZN_UI=headless reads its script, transcript and DPI settings.
// Each case runs in a fresh process so the backend is selected from the
// environment it sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_dialog.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/cwinthread.h"
#include "platform/message_box.h"
#include "platform/painting.h"
#include "platform/ui_backend.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

class NoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UnsetEnvironment("ZN_UI");
    UnsetEnvironment("DISPLAY");
  }
};

TEST_F(NoDisplay, AMessageBoxWritesExactlyItsTextToStandardError) {
  EXPECT_EXIT(
      {
        int r = MessageBoxA(nullptr, "Settings applied successfully", " Message",
                            MB_OK | MB_TOPMOST | MB_TASKMODAL);
        std::exit(r == IDOK ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^Settings applied successfully\n$");
}

TEST_F(NoDisplay, WithoutTheDesktopBackendGtkFallsBackToNoDisplay) {
  EXPECT_EXIT(
      {
        SetEnvironment("ZN_UI", "gtk");
        MessageBoxA(nullptr, "hello", "c", MB_OK);
        std::exit(SelectedUiBackend().Name() == std::string("none") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^hello\n$");
}

TEST_F(NoDisplay, TheFileDialogCountsAsCancelled) {
  EXPECT_EXIT(
      {
        OPENFILENAMEA request;
        char buffer[32] = "vadi.exe";
        request.lpstrFile = buffer;
        request.nMaxFile = sizeof buffer;
        request.lpstrTitle = "Select Executable";
        bool accepted = GetOpenFileNameA(&request);
        std::exit(!accepted && CommDlgExtendedError() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^no display: the file dialog \"Select Executable\" cannot be shown; it counts as "
      "cancelled\n$");
}

// Cancels itself on a close request, as a dialog's owner cancel path does.
class CancellingDialog : public framework::CDialog {
 public:
  bool cancelled = false;
  void OnCancel() override {
    cancelled = true;
    DestroyWindow();
  }
};

TEST_F(NoDisplay, ADialogThatNeedsAPersonSeesACloseRequest) {
  EXPECT_EXIT(
      {
        framework::CWinThread thread;
        CancellingDialog dialog;
        EmptyDialogTemplate t;
        t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        t.header.cx = 50;
        t.header.cy = 50;
        if (!dialog.CreateIndirect(&t.header)) std::exit(2);
        dialog.SetWindowText("Select Graphics Processor Mode");
        while (dialog.m_hWnd) {
          Sleep(10);  // a run loop's sleep is where a person would act
          MSG m;
          while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!dialog.PreTranslateMessage(&m)) {
              TranslateMessage(&m);
              DispatchMessageA(&m);
            }
          }
        }
        std::exit(dialog.cancelled ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^no display: the dialog \"Select Graphics Processor Mode\" cannot be shown; it counts "
      "as cancelled\n$");
}

TEST_F(NoDisplay, WaitingForInputThatCannotComeEndsTheRun) {
  EXPECT_EXIT(
      {
        MSG m;
        GetMessageA(&m, nullptr, 0, 0);
      },
      ::testing::ExitedWithCode(kNoPersonExitStatus),
      "^no display: the program waits for input that cannot come\n$");
}

class HeadlessFromEnvironment : public NoDisplay {
 protected:
  void SetUp() override {
    NoDisplay::SetUp();
    // The death test's child is a new process, so the name cannot hold a pid.
    std::string stem = (std::filesystem::temp_directory_path() /
                        ("zn_ws_env_" + PerUserTag() + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    script_ = stem + ".script";
    transcript_ = stem + ".transcript";
    std::filesystem::remove(transcript_);
  }
  void TearDown() override {
    std::filesystem::remove(script_);
    std::filesystem::remove(transcript_);
  }
  void WriteScript(const std::string& text) { std::ofstream(script_) << text; }
  std::string script_, transcript_;
};

TEST_F(HeadlessFromEnvironment, ZnUiHeadlessReadsScriptTranscriptAndDpi) {
  WriteScript("message ok\n");
  EXPECT_EXIT(
      {
        SetEnvironment("ZN_UI", "headless");
        SetEnvironment("ZN_UI_SCRIPT", script_.c_str());
        SetEnvironment("ZN_UI_TRANSCRIPT", transcript_.c_str());
        SetEnvironment("ZN_UI_DPI", "120");
        int r = MessageBoxA(nullptr, "hello", "Caption", MB_OK);
        HDC dc = GetDC(nullptr);
        int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(nullptr, dc);
        std::exit(r == IDOK && dpi == 120 && SelectedUiBackend().Name() == std::string("headless")
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "^$");
  std::ifstream in(transcript_);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "messagebox caption=\"Caption\" text=\"hello\"");
}

TEST_F(HeadlessFromEnvironment, AMalformedScriptEndsTheRunNamingItsLine) {
  WriteScript("click OK\njump 3\n");
  EXPECT_EXIT(
      {
        SetEnvironment("ZN_UI", "headless");
        SetEnvironment("ZN_UI_SCRIPT", script_.c_str());
        MessageBoxA(nullptr, "hello", "Caption", MB_OK);
      },
      ::testing::ExitedWithCode(kNoPersonExitStatus),
      "^headless: ZN_UI_SCRIPT .* line 2: unknown step 'jump'\n$");
}

}  // namespace
