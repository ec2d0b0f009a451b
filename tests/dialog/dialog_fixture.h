// A headless window system per test (script, transcript, counted drawing),
// the thread object the dialog pump needs, the start-up semaphores, and the
// graphics-processor chooser built the way the utility builds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/pop_dialog.h"
#include "gfxpick/mode_buttons.h"
#include "platform/framework/cwinthread.h"
#include "platform/headless/headless_backend.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"
#include "platform/process.h"
#include "platform/window.h"
#include "qs_string/qs_string.h"
#include "startup/startup_objects.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"

namespace dialog_test {

using namespace platform;

// The headless backend, with the drawing of every window counted and the
// monitor layout replaceable.
class CountingBackend final : public UiBackend {
 public:
  // Takes the script, transcript path and dpi as they are and hands them to the wrapped headless
  // backend, which does all the real work.
  CountingBackend(std::vector<headless::ScriptStep> steps, const std::string& transcript, int dpi)
      : inner_(std::move(steps), transcript, dpi) {}
  const char* Name() const override { return "counting-headless"; }
  void CreateNativeWindow(WindowHandle w) override { inner_.CreateNativeWindow(w); }
  void DestroyNativeWindow(WindowHandle w) override { inner_.DestroyNativeWindow(w); }
  void PlaceNativeWindow(WindowHandle w) override { inner_.PlaceNativeWindow(w); }
  void ShowNativeWindow(WindowHandle w, bool visible) override {
    inner_.ShowNativeWindow(w, visible);
  }
  void FillRect(WindowHandle w, const RECT& r, std::uint32_t c) override {
    inner_.FillRect(w, r, c);
  }
  void DrawText(WindowHandle w, int x, int y, std::string_view text, const LOGFONTA& font,
                std::uint32_t colour) override {
    // Counts each DrawText call per window before forwarding it. The map's operator[] starts a
    // window's count at zero on its first draw.
    ++drawn[w];
    inner_.DrawText(w, x, y, text, font, colour);
  }
  void FlushPaint(WindowHandle w) override { inner_.FlushPaint(w); }
  void MeasureFont(const LOGFONTA& f, TEXTMETRICA* m) override { inner_.MeasureFont(f, m); }
  SIZE MeasureText(const LOGFONTA& f, std::string_view t) override {
    return inner_.MeasureText(f, t);
  }
  void MessageFont(LOGFONTA* f) override { inner_.MessageFont(f); }
  int DotsPerInch() override { return inner_.DotsPerInch(); }
  std::vector<MonitorLayout> Monitors() override {
    // An empty `monitors` falls through to the headless layout, so a test swaps monitors in and
    // out just by assigning the vector.
    return monitors.empty() ? inner_.Monitors() : monitors;
  }
  int ShowMessageBox(WindowHandle o, const char* t, const char* c, unsigned s) override {
    return inner_.ShowMessageBox(o, t, c, s);
  }
  bool RunFileDialog(const FileDialogRequest& r, std::string* p) override {
    return inner_.RunFileDialog(r, p);
  }
  void WaitForInput(WaitKind k, std::uint64_t d) override { inner_.WaitForInput(k, d); }
  std::uint64_t Now() override { return inner_.Now(); }

  // Number of DrawText calls per window since this backend was made. It starts over whenever
  // UseScript builds a new backend.
  std::map<WindowHandle, int> drawn;
  // Monitor layout override. Tests assign it between Show calls to add or remove displays.
  std::vector<MonitorLayout> monitors;

 private:
  // Every override except DrawText's counter and Monitors' override forwards to this backend
  // unchanged.
  headless::HeadlessBackend inner_;
};

class DialogTest : public ::testing::Test {
 protected:
  // Builds a per-test headless environment. The trace and transcript files are named by process id
  // and test name, and a backend with an empty script is installed.
  void SetUp() override {
    // Function-local static, so one thread object is built on the first SetUp and lives for the
    // whole process.
    static framework::CWinThread thread;  // the pump's thread object
    startup::ConstructStartupObjects();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised test names contain '/', which would make the file name below a path into a
    // subdirectory.
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests
    // The process id keeps concurrent test processes from sharing files; the test name keeps tests
    // within one process apart.
    std::string stem = (std::filesystem::temp_directory_path() /
                        ("zn_dialog_" + std::to_string(platform::GetCurrentProcessId()) + "_" + name))
                           .string();
    transcript_ = stem + ".transcript";
    trace_ = stem + ".trace";
    // Leftovers from an earlier run would otherwise show up in TranscriptLines and Trace.
    std::filesystem::remove(transcript_);
    std::filesystem::remove(trace_);
    // Points the debug output at the per-test trace file, which Trace() reads back.
    SetEnvironment("ZN_DEBUG_OUTPUT", trace_.c_str());
    // Installs a backend even for tests that never script input; tests that need answers call
    // UseScript again.
    UseScript("");
  }

  void TearDown() override {
    // The global backend pointer is cleared before the object it points at is freed, so nothing
    // can reach a destroyed backend in between.
    SetUiBackendForTesting(nullptr);
    backend_.reset();
    SetEnvironment("ZN_DEBUG_OUTPUT", "");
    std::filesystem::remove(transcript_);
    std::filesystem::remove(trace_);
  }

  // Replaces the backend with one that answers from `script`.
  void UseScript(const std::string& script, int dpi = 96) {
    std::vector<headless::ScriptStep> steps;
    std::string error;
    // On a parse failure the ASSERT returns from this void function, leaving the previous backend
    // installed.
    ASSERT_TRUE(headless::ParseScript(script, &steps, &error)) << error;
    // Detached first for the same reason as in TearDown: the old backend is freed by the
    // assignment that follows.
    SetUiBackendForTesting(nullptr);
    backend_ = std::make_unique<CountingBackend>(std::move(steps), transcript_, dpi);
    SetUiBackendForTesting(backend_.get());
  }

  // Reads the whole transcript again on every call, so each call sees everything the backend has
  // written so far.
  std::vector<std::string> TranscriptLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(transcript_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> TranscriptLinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with start position 0 only tests whether the line begins with `prefix`.
    for (const std::string& line : TranscriptLines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  std::string Trace() const { return ReadWholeFile(trace_); }

  // Messages of one kind queued for a window (taken out of the queue).
  static int Queued(WindowHandle window, unsigned message) {
    // A null window would match messages for any window, so it counts as nothing queued.
    if (!window) return 0;
    int count = 0;
    MSG m;
    while (PeekMessageA(&m, window, message, message, PM_REMOVE)) ++count;
    return count;
  }

  // Converts both corners of the control's screen rectangle into the dialog's client coordinates.
  // Positions can then be compared with gaps measured from the client edge.
  static RECT ClientRectOf(WindowHandle control, WindowHandle dialog) {
    RECT r;
    GetWindowRect(control, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }

  std::unique_ptr<CountingBackend> backend_;
  std::string transcript_;
  std::string trace_;
};

// What the chooser's handlers saw.
struct ChooserLog {
  std::vector<std::string> names;
  std::vector<int> reasons;
};
// Static log shared by both chooser handlers across tests; BuildChooser empties it each time.
inline ChooserLog& Chosen() {
  static ChooserLog log;
  return log;
}

// Logs every press, then ends the run with the code of the mode whose id equals the pressed name,
// ignoring case. A name that matches no mode is logged only.
inline void ModeHandler(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Chosen().names.push_back(name);
  Chosen().reasons.push_back(reason);
  auto* pop = static_cast<PopDialog*>(dialog);
  for (const gfxpick::ModeButton& mode : gfxpick::kModeButtons)
    if (CompareTextNoCase(name, mode.id) == 0) {
      pop->EndWithResult(mode.code);
      return;
    }
}

inline void CancelHandler(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Chosen().names.push_back(name);
  Chosen().reasons.push_back(reason);
  auto* pop = static_cast<PopDialog*>(dialog);
  // Sets the result and stops without EndWithResult, so no close request is queued; the run tests
  // expect 0 WM_CLOSE for cancel.
  pop->SetResultCode(0);
  pop->StopRunning();
}

// The graphics-processor chooser as gfxpick builds it (gfxpick/mode_buttons.h).
inline PopDialog* BuildChooser() {
  // Each chooser starts with an empty log, so a test sees only its own presses.
  Chosen() = ChooserLog{};
  // Returned as a raw pointer; callers own it and wrap it in unique_ptr.
  auto* dialog = new PopDialog(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->SetWindowText(gfxpick::kChooserTitle);
  for (const gfxpick::ModeButton& mode : gfxpick::kModeButtons) {
    dialog->AddButton(mode.id, gfxpick::kModeButtonWidth, mode.caption, ModeHandler);
    dialog->SetItemDescription(mode.id, mode.description);
    // A row break after each mode makes items alternate button and row break. The mode buttons sit
    // at indices 0, 2, 4 and 6, and cancel at 8.
    dialog->NewRow();
  }
  // A second break in a row leaves an empty row, which puts the extra height above Cancel.
  dialog->NewRow();
  dialog->AddButton(gfxpick::kCancelId, gfxpick::kCancelWidth, gfxpick::kCancelCaption,
                    CancelHandler);
  return dialog;
}

}  // namespace dialog_test
