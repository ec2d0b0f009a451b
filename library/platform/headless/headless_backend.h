// The headless backend: no pixels, deterministic fonts, a virtual clock,
// input from a script and a transcript of what was shown.
//
// Environment: ZN_UI_SCRIPT (script file, see script.h; none means an empty
// script), ZN_UI_TRANSCRIPT (transcript file, appended to; none means no
// transcript), ZN_UI_DPI (dots per inch, 48..960, default 96).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/ui_backend.h"

namespace platform {

std::unique_ptr<UiBackend> MakeHeadlessBackendFromEnvironment();

namespace headless {

// Texts in the transcript: C-style escapes for backslash, quote and control
// bytes (\n, \r, \t, \xHH); other bytes as they are.
std::string EscapeForTranscript(std::string_view text);

class HeadlessBackend final : public UiBackend {
 public:
  // `transcriptPath` empty: no transcript.
  HeadlessBackend(std::vector<ScriptStep> steps, const std::string& transcriptPath, int dpi);
  ~HeadlessBackend() override;

  const char* Name() const override { return "headless"; }
  void PlaceNativeWindow(WindowHandle window) override;
  void ShowNativeWindow(WindowHandle window, bool visible) override;
  void DestroyNativeWindow(WindowHandle window) override;
  void FillRect(WindowHandle window, const RECT& rect, std::uint32_t color) override;
  void DrawText(WindowHandle window, int x, int y, std::string_view text, const LOGFONTA& font,
                std::uint32_t color) override;
  void FlushPaint(WindowHandle window) override;
  int DotsPerInch() override { return dpi_; }
  int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                     unsigned style) override;
  bool RunFileDialog(const FileDialogRequest& request, std::string* path) override;
  void WaitForInput(WaitKind kind, std::uint64_t deadline) override;
  std::uint64_t Now() override { return now_; }

  std::size_t StepsLeft() const { return steps_.size() - next_; }
  bool HasTranscript() const { return transcript_ != nullptr; }
  std::vector<MonitorLayout> Monitors() override { return monitors_; }
  // Changes the screen (tests: a monitor that comes or goes).
  void SetMonitors(std::vector<MonitorLayout> monitors) { monitors_ = std::move(monitors); }

 private:
  void Write(const std::string& line);
  const ScriptStep* TakeStep();
  // Lets `wait` steps pass; returns the first other step, or ends the
  // process when the script is used up.
  const ScriptStep& TakeAnswer(const std::string& waitingFor);
  [[noreturn]] void Mismatch(const ScriptStep& step, const std::string& waitingFor);
  void TranscribeDialog(WindowHandle window);
  void TranscribeToolTip(WindowHandle window);
  void Perform(const ScriptStep& step);

  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  std::FILE* transcript_ = nullptr;
  int dpi_;
  std::uint64_t now_ = 0;
  std::uint64_t waitUntil_ = 0;
  std::vector<MonitorLayout> monitors_ = UiBackend::Monitors();
  // The texts visible in each window, by where they start: a text is gone
  // once painted over, drawn over at its place, or cut off by a shrinking
  // window, so the transcript reports only what is on screen.
  struct DrawnText {
    int x, y;
    std::string text;
  };
  std::map<WindowHandle, std::vector<DrawnText>> drawn_;
  std::map<WindowHandle, std::string> tooltipShown_;
};

}  // namespace headless
}  // namespace platform
