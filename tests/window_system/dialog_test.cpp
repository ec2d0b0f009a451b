// Dialogs: the dialog manager's keys, centring, the task-modal message box and
// the file dialog.
#include "platform/dialog.h"

#include <fstream>

#include "headless_fixture.h"
#include "platform/file_dialog.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/cfiledialog.h"
#include "platform/framework/controls.h"
#include "platform/framework/cwinthread.h"
#include "platform/message_box.h"
#include "platform/painting.h"
#include "platform/process.h"

namespace window_system_test {
namespace {

using namespace framework;

class RecordingDialog : public CDialog {
 public:
  std::vector<std::string> events;
  void OnOK() override { events.push_back("ok"); }
  void OnCancel() override { events.push_back("cancel"); }
};

EmptyDialogTemplate FixedFrameTemplate() {
  EmptyDialogTemplate t;
  t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
  t.header.cx = 100;
  t.header.cy = 100;
  return t;
}

class Dialogs : public HeadlessTest {
 protected:
  // A dialog with four buttons; all but the third are tab stops.
  void Build() {
    EmptyDialogTemplate t = FixedFrameTemplate();
    ASSERT_TRUE(dialog_.CreateIndirect(&t.header));
    const char* captions[] = {"One", "Two", "NoStop", "Four"};
    for (int i = 0; i < 4; ++i) {
      unsigned long style = WS_CHILD | WS_VISIBLE | (i == 2 ? 0 : WS_TABSTOP);
      ASSERT_TRUE(buttons_[i].Create(captions[i], style, RECT{10, 10 + 30 * i, 90, 35 + 30 * i},
                                     &dialog_, unsigned(100 + i)));
    }
    dialog_.ShowWindow(SW_SHOW);
  }
  // Runs the framework pump until the script step is handled.
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    AfxPumpMessage();  // waits for the next script step
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
  }
  CWinThread thread_;
  RecordingDialog dialog_;
  CButton buttons_[4];
};

TEST_F(Dialogs, TemplateStylesAndSizeInDialogUnits) {
  EmptyDialogTemplate t = FixedFrameTemplate();
  ASSERT_TRUE(dialog_.CreateIndirect(&t.header));
  EXPECT_EQ(dialog_.GetStyle() & ~WS_VISIBLE,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK);
  EXPECT_FALSE(dialog_.IsWindowVisible());
  RECT client;
  dialog_.GetClientRect(&client);
  long units = GetDialogBaseUnits();
  EXPECT_EQ(client.right, 100 * long(LOWORD(WPARAM(units))) / 4);
  EXPECT_EQ(client.bottom, 100 * long(HIWORD(WPARAM(units))) / 8);
  // Controls in a template are refused: this system adds them at run time.
  t.header.cdit = 1;
  EXPECT_EQ(CreateDialogIndirectParamA(nullptr, &t.header, nullptr, nullptr, 0), nullptr);
}

TEST_F(Dialogs, TabMovesOverTabStopsBothWaysAndWraps) {
  UseScript("key Tab\nkey Tab\nkey Tab\nkey Shift+Tab\nkey Down\n");
  Build();
  ASSERT_EQ(GetFocus(), buttons_[0].m_hWnd);  // the first tab stop on activation
  struct Case {
    int expected;
  } cases[] = {{1}, {3}, {0}, {3}, {0}};  // Tab skips "NoStop"; Down moves within the group
  for (const Case& c : cases) {
    Pump();
    EXPECT_EQ(GetFocus(), buttons_[c.expected].m_hWnd) << "expected button " << c.expected;
  }
  EXPECT_TRUE(dialog_.events.empty());
}

TEST_F(Dialogs, EscapeIsCancelEnterIsOkAndTheCloseBoxCancels) {
  UseScript("key Escape\nkey Enter\nclose\n");
  Build();
  Pump();
  Pump();
  Pump();
  EXPECT_EQ(dialog_.events, (std::vector<std::string>{"cancel", "ok", "cancel"}));
  // No character reached the buttons.
  EXPECT_TRUE(dialog_.IsWindowVisible());
}

TEST_F(Dialogs, TheDefaultCancelHidesTheDialogWithItsResult) {
  EmptyDialogTemplate t = FixedFrameTemplate();
  CDialog plain;
  ASSERT_TRUE(plain.CreateIndirect(&t.header));
  plain.ShowWindow(SW_SHOW);
  plain.SendMessage(WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED), 0);
  EXPECT_EQ(plain.GetResult(), IDCANCEL);
  EXPECT_FALSE(plain.IsWindowVisible());
}

TEST_F(Dialogs, TheThreadsLoopEndsWhenItsMainWindowIsClosed) {
  UseScript("close\n");
  Build();
  // A plain dialog's close request becomes IDCANCEL; this one destroys itself.
  struct ClosingDialog : CDialog {
    void OnCancel() override { DestroyWindow(); }
  } closing;
  EmptyDialogTemplate t = FixedFrameTemplate();
  ASSERT_TRUE(closing.CreateIndirect(&t.header));
  closing.ShowWindow(SW_SHOW);
  thread_.m_pMainWnd = &closing;
  EXPECT_EQ(thread_.Run(), 0);
  EXPECT_EQ(thread_.m_pMainWnd, nullptr);
  EXPECT_EQ(closing.m_hWnd, nullptr);
  EXPECT_TRUE(dialog_.IsWindowVisible());  // the other dialog lives on
}

TEST_F(Dialogs, ADialogThatDeletesItselfOnDestructionIsNotTouchedAfterwards) {
  // A popup that owns itself: its last message deletes the object, so
  // DestroyWindow must not read the object once the window is gone (the
  // address sanitizer reports any such read).
  static bool deleted = false;
  struct SelfDeleting : CDialog {
    ~SelfDeleting() override { deleted = true; }
    void PostNcDestroy() override { delete this; }
  };
  auto* popup = new SelfDeleting;
  EmptyDialogTemplate t = FixedFrameTemplate();
  ASSERT_TRUE(popup->CreateIndirect(&t.header));
  WindowHandle window = popup->m_hWnd;
  EXPECT_TRUE(popup->DestroyWindow());
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Dialogs, CenterWindowUsesTheOwnerOrTheWorkArea) {
  WindowHandle owner = TopWindow("owner", 100, 100, 400, 300);
  ShowWindow(owner, SW_SHOW);
  WindowHandle owned = TopWindow("owned", 0, 0, 200, 100, owner);
  WindowHandle alone = TopWindow("alone", 0, 0, 200, 100);
  RECT r;
  ASSERT_TRUE(CenterWindow(owned, nullptr));
  GetWindowRect(owned, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 200);
  ASSERT_TRUE(CenterWindow(alone, nullptr));
  GetWindowRect(alone, &r);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.left, (work.right - 200) / 2);
  EXPECT_EQ(r.top, (work.bottom - 100) / 2);
  // An owner near the edge still leaves the window on the work area.
  MoveWindow(owner, int(work.right) - 50, 10, 100, 50, true);
  CenterWindow(owned, nullptr);
  GetWindowRect(owned, &r);
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.top, work.top);
  // A hidden owner does not count.
  ShowWindow(owner, SW_HIDE);
  CenterWindow(owned, nullptr);
  GetWindowRect(owned, &r);
  EXPECT_EQ(r.left, (work.right - 200) / 2);
}

// Records which windows were enabled while the box showed.
class ObservingBackend : public UiBackend {
 public:
  const char* Name() const override { return "observing"; }
  int ShowMessageBox(WindowHandle owner, const char* text, const char*, unsigned) override {
    shownOwner = owner;
    shownText = text;
    for (WindowHandle w : watched) enabledWhileShown.push_back(IsWindowEnabled(w));
    return IDOK;
  }
  bool RunFileDialog(const FileDialogRequest&, std::string*) override { return false; }
  void WaitForInput(WaitKind, std::uint64_t deadline) override { now = deadline; }
  std::uint64_t Now() override { return now; }
  std::vector<WindowHandle> watched;
  std::vector<bool> enabledWhileShown;
  WindowHandle shownOwner = nullptr;
  std::string shownText;
  std::uint64_t now = 0;
};

TEST_F(Dialogs, ATaskModalMessageBoxDisablesTheThreadsWindowsAndEnablesThemAgain) {
  ObservingBackend observing;
  SetUiBackendForTesting(&observing);
  struct Restore {
    UiBackend* backend;
    ~Restore() { SetUiBackendForTesting(backend); }
  } restore{backend_.get()};
  WindowHandle main = TopWindow("main", 0, 0, 300, 200);
  WindowHandle dialog = TopWindow("dialog", 0, 0, 200, 100, main);
  WindowHandle hidden = TopWindow("hidden", 0, 0, 50, 50);
  WindowHandle alreadyDisabled = TopWindow("off", 0, 0, 50, 50, nullptr, WS_DISABLED);
  ShowWindow(main, SW_SHOW);
  ShowWindow(dialog, SW_SHOW);
  observing.watched = {main, dialog, hidden, alreadyDisabled};
  EXPECT_EQ(MessageBoxA(dialog, "Settings applied successfully", " Message",
                        MB_OK | MB_TOPMOST | MB_TASKMODAL),
            IDOK);
  EXPECT_EQ(observing.shownOwner, dialog);
  EXPECT_EQ(observing.shownText, "Settings applied successfully");
  EXPECT_EQ(observing.enabledWhileShown, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  EXPECT_TRUE(IsWindowEnabled(hidden));
  EXPECT_FALSE(IsWindowEnabled(alreadyDisabled));  // it was not ours to enable
  EXPECT_EQ(GetActiveWindow(), dialog);
  // A stale owner is refused with the error the owner choice retries on.
  WindowHandle gone = TopWindow("gone", 0, 0, 10, 10);
  DestroyWindow(gone);
  EXPECT_EQ(MessageBoxA(gone, "x", "y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Dialogs, HeadlessMessageBoxIsTranscribedAndAnsweredByTheScript) {
  UseScript("wait 100\nmessage yes\n");
  EXPECT_EQ(MessageBoxA(nullptr, "Replace \"a\"?\nReally", " Message", MB_YESNO), IDYES);
  EXPECT_EQ(GetTickCount64(), 100u);
  EXPECT_EQ(Transcript(),
            (std::vector<std::string>{
                "messagebox caption=\" Message\" text=\"Replace \\\"a\\\"?\\nReally\""}));
}

TEST_F(Dialogs, FileDialogRequestsAreTranscribedAndAnswered) {
  auto existing = std::filesystem::temp_directory_path() /
                  ("zn_ws_exists_" + std::to_string(platform::GetCurrentProcessId()) + ".exe");
  std::ofstream(existing).put('x');
  // The system's own separator, so that the joined answer is the file's path.
  std::string dir = existing.parent_path().string() + char(std::filesystem::path::preferred_separator);
  std::string missing = dir + "zn_ws_missing_" + std::to_string(platform::GetCurrentProcessId());
  UseScript("file cancel\nfile " + missing + "\nfile " + existing.stem().string() + "\n");
  CFileDialog first(true, "exe", "vadi.exe", OFN_FILEMUSTEXIST, "*.exe|*.exe||");
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  CFileDialog second(true, "exe", "vadi.exe", OFN_FILEMUSTEXIST, "*.exe|*.exe||");
  second.m_ofn.lpstrInitialDir = dir.c_str();
  second.m_ofn.lpstrTitle = "Pick";
  ASSERT_EQ(second.DoModal(), IDOK);  // the missing file is refused, the next answer taken
  EXPECT_EQ(second.GetPathName(), existing.string());  // default extension added
  auto lines = Transcript();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "filedialog title=\"\" filter=\"*.exe|*.exe\" defext=\"exe\" dir=\"\" "
            "name=\"vadi.exe\" flags=0x81000 kind=open");
  EXPECT_EQ(lines[1].rfind("filedialog title=\"Pick\"", 0), 0u);
  std::string quoted;  // the transcript escapes a Windows path's backslashes
  for (char c : missing + ".exe") quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(lines[2], "filedialog refused=\"" + quoted + "\" reason=\"not found\"");
  std::filesystem::remove(existing);
}

TEST_F(Dialogs, FileDialogChecksItsRequestAndTheCallersBuffer) {
  UseScript("file /tmp/a-rather-long-name.txt\n");
  char small[8] = "x";
  OPENFILENAMEA request;
  request.lpstrFile = small;
  request.nMaxFile = sizeof small;
  EXPECT_FALSE(GetSaveFileNameA(&request));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  request.lStructSize = 3;
  EXPECT_FALSE(GetOpenFileNameA(&request));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  auto filters = ParseFilterList("Text\0*.txt\0Logs\0*.log\0Dangling\0\0");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1], (std::pair<std::string, std::string>{"Logs", "*.log"}));
}

}  // namespace
}  // namespace window_system_test
