// A headless backend per test, with its own script and transcript, and a
// logging window class.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/hooks_timers.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/window.h"

namespace window_system_test {

using namespace platform;

// Every message a logging window receives, in order.
struct Logged {
  WindowHandle window;
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
};
inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}
inline LRESULT LoggingProcedure(WindowHandle w, unsigned m, WPARAM wp, LPARAM lp) {
  Log().push_back({w, m, wp, lp});
  return DefWindowProcA(w, m, wp, lp);
}
inline const char* LoggingClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA c;
    c.lpfnWndProc = LoggingProcedure;
    c.lpszClassName = "ZnTestLogging";
    RegisterClassA(c);
    registered = true;
  }
  return "ZnTestLogging";
}
// Messages of one kind, in order, for one window (or all).
inline std::vector<Logged> LoggedOf(unsigned message, WindowHandle window = nullptr) {
  std::vector<Logged> out;
  for (const Logged& l : Log())
    if (l.message == message && (!window || l.window == window)) out.push_back(l);
  return out;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transcript_ = std::filesystem::temp_directory_path() /
                  ("zn_ws_" + std::to_string(platform::GetCurrentProcessId()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    std::filesystem::remove(transcript_);
    UseScript("");
    Log().clear();
  }
  void TearDown() override {
    std::vector<WindowHandle> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](WindowHandle w, LPARAM data) {
          reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(w);
          return true;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (WindowHandle w : windows) DestroyWindow(w);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetUiBackendForTesting(nullptr);
    backend_.reset();
    std::filesystem::remove(transcript_);
  }
  void UseScript(const std::string& script, int dpi = 96) {
    std::vector<headless::ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(headless::ParseScript(script, &steps, &error)) << error;
    SetUiBackendForTesting(nullptr);
    backend_ = std::make_unique<headless::HeadlessBackend>(steps, transcript_.string(), dpi);
    SetUiBackendForTesting(backend_.get());
  }
  std::vector<std::string> Transcript() const {
    std::ifstream in(transcript_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Dispatches everything queued now.
  static void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // Waits for the next script step to be delivered, then dispatches it.
  static void Step() {
    Drain();
    WaitMessage();
    Drain();
  }
  static WindowHandle TopWindow(const char* title, int x, int y, int w, int h,
                                WindowHandle owner = nullptr, unsigned long extra = 0) {
    return CreateWindowExA(0, LoggingClass(), title, WS_POPUP | WS_CAPTION | WS_SYSMENU | extra, x,
                           y, w, h, owner, 0);
  }
  std::filesystem::path transcript_;
  std::unique_ptr<headless::HeadlessBackend> backend_;
};

}  // namespace window_system_test
