// Backend selection (the one place that reads ZN_UI), the shared defaults of
// the backend interface, and the no-display backend.
#include "platform/ui_backend.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include "platform/file_dialog.h"
#include "platform/desktop_backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window_internal.h"
#include "platform/write_all.h"

namespace platform {

void UiBackend::CreateNativeWindow(WindowHandle) {}
void UiBackend::DestroyNativeWindow(WindowHandle) {}
void UiBackend::PlaceNativeWindow(WindowHandle) {}
void UiBackend::ShowNativeWindow(WindowHandle, bool) {}
void UiBackend::FillRect(WindowHandle, const RECT&, std::uint32_t) {}
void UiBackend::DrawText(WindowHandle, int, int, std::string_view, const LOGFONTA&, std::uint32_t) {
}
void UiBackend::FlushPaint(WindowHandle) {}
void UiBackend::MeasureFont(const LOGFONTA& font, TEXTMETRICA* metrics) {
  internal::FixedMeasureFont(font, DotsPerInch(), metrics);
}
SIZE UiBackend::MeasureText(const LOGFONTA& font, std::string_view text) {
  return internal::FixedMeasureText(font, DotsPerInch(), text);
}
void UiBackend::MessageFont(LOGFONTA* font) { internal::FixedMessageFont(DotsPerInch(), font); }
int UiBackend::DotsPerInch() { return 96; }
std::vector<MonitorLayout> UiBackend::Monitors() {
  return {MonitorLayout{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}};
}

void EndForLackOfAPerson(const std::string& line) {
  internal::WriteToStandardError(line + "\n");
  ExitProcess(kNoPersonExitStatus);
}

namespace {

// No display: a message box writes its text to standard error; a dialog
// that needs a person is reported once and asked to close, which is how its
// owner's cancel path runs.
class NoDisplayBackend final : public UiBackend {
 public:
  const char* Name() const override { return "none"; }

  int ShowMessageBox(WindowHandle, const char* text, const char* caption, unsigned style) override {
    (void)caption;
    std::string line = text ? text : "";
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    WriteErr(line);
    return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  }

  bool RunFileDialog(const FileDialogRequest& request, std::string*) override {
    WriteErr("no display: the file dialog \"" + request.title +
             "\" cannot be shown; it counts as cancelled\n");
    return false;
  }

  void WaitForInput(WaitKind kind, std::uint64_t deadline) override {
    std::uint64_t now = Now();
    for (WindowHandle window : WindowsAwaitingAPerson()) {
      auto told = told_.find(window);
      if (told == told_.end()) {
        told_[window] = now;
        WriteErr("no display: the dialog \"" + GetWindowTextString(window) +
                 "\" cannot be shown; it counts as cancelled\n");
        PostMessageA(window, WM_CLOSE, 0, 0);
        return;
      }
      // A dialog that outlives its close request by a second would wait
      // forever for a person.
      if (now - told->second > 1000)
        EndForLackOfAPerson("no display: the dialog \"" + GetWindowTextString(window) +
                            "\" still waits for a person");
    }
    if (deadline == kNoDeadline) {
      if (kind == WaitKind::Messages)
        EndForLackOfAPerson("no display: the program waits for input that cannot come");
      deadline = now + 50;
    }
    if (deadline > now)
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min<std::uint64_t>(deadline - now, 50)));
  }

  std::uint64_t Now() override {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now() - start_).count());
  }

 private:
  static void WriteErr(const std::string& text) { internal::WriteToStandardError(text); }
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::map<WindowHandle, std::uint64_t> told_;
};

UiBackend* testBackend = nullptr;

// --- desktop backend hook ---------------------------------------------------
// Set by the desktop backend's library when the program links it.
// Plain pointers: set from other files' static initialisation, so they must
// need no construction of their own.
DesktopBackendFactory desktopFactory = nullptr;
const char* desktopName = nullptr;

// ZN_UI=<the desktop backend's name> insists on the desktop; ZN_UI unset
// takes it when the factory finds a display, and otherwise runs without
// one. A program that does not link the desktop backend keeps running
// without a display.
std::unique_ptr<UiBackend> MakeDesktopBackend(const std::string& choice) {
  bool forced = desktopName && !choice.empty() && choice == desktopName;
  if (!desktopFactory || (!forced && !choice.empty())) return nullptr;
  std::string why;
  std::unique_ptr<UiBackend> backend = desktopFactory(&why);
  if (!backend && forced) EndForLackOfAPerson("ZN_UI=" + choice + ": " + why);
  return backend;
}
// -----------------------------------------------------------------------------

std::unique_ptr<UiBackend> MakeSelectedBackend() {
  std::string choice = GetEnvironmentVariable("ZN_UI");
  if (choice == "headless") return MakeHeadlessBackendFromEnvironment();
  if (auto desktop = MakeDesktopBackend(choice)) return desktop;
  // An unknown name, or no display that can be opened.
  return std::make_unique<NoDisplayBackend>();
}

}  // namespace

UiBackend& SelectedUiBackend() {
  if (testBackend) return *testBackend;
  static UiBackend* selected = MakeSelectedBackend().release();  // lives to the process end
  return *selected;
}

void SetUiBackendForTesting(UiBackend* backend) { testBackend = backend; }

void SetDesktopBackendFactory(const char* name, DesktopBackendFactory factory) {
  desktopName = name;
  desktopFactory = factory;
}

int ParseDpiOverride(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || value < 48 || value > 960) return 0;
  return int(value);
}

}  // namespace platform
