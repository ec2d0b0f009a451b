// A scripted run against a dialog with three buttons, checked by its
// transcript, and the defined end when the script runs out.
#include "headless_fixture.h"

#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/controls.h"
#include "platform/framework/cwinthread.h"
#include "platform/message_box.h"
#include "platform/painting.h"

namespace window_system_test {
namespace {

using namespace framework;

// Timer id that WindowProc arms on every mouse move and recognises on WM_TIMER; any id the dialog
// uses for no other timer would do.
constexpr std::uintptr_t kHoverTimer = 411;

// A dialog with three buttons that logs what reaches it and, like a dialog
// with descriptions, shows a box with the hovered button's description
// 500 ms after the pointer last moved over its background.
class DriverDialog : public CDialog {
 public:
  // The log each test compares against, in the order the handlers ran.
  std::vector<std::string> events;
  CButton buttons[3];
  // Hidden popup that shows a description; it stays null until Build creates it.
  WindowHandle box = nullptr;

  // Returns false as soon as any step fails, so a test's ASSERT stops before pumping. Button i
  // spans x 10 to 110 and y 10+30i to 34+30i; for Beta (i = 1) that is 10,40,110,64, as the
  // transcript shows.
  bool Build() {
    EmptyDialogTemplate t;
    t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    t.header.cx = 100;
    t.header.cy = 100;
    if (!CreateIndirect(&t.header)) return false;
    SetWindowText("Driver");
    const char* captions[] = {"&Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i)
      if (!buttons[i].Create(captions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                             RECT{10, 10 + 30 * i, 110, 34 + 30 * i}, this, unsigned(2027 + i)))
        return false;
    // Owned by the dialog rather than a child of it, so it is destroyed with the dialog, and it is
    // created without WS_VISIBLE, so it stays hidden until ShowDescription shows it.
    box = CreateWindowExA(0, kStaticClass, "", WS_POPUP, 0, 0, 10, 10, m_hWnd, 0);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return box != nullptr;
  }
  // Reports the focused window. In the first script, "click Beta" leaves focus on Beta and Tab
  // then moves it to Gamma, hence "ok on Gamma".
  void OnOK() override {
    CWnd* focus = GetFocus();
    events.push_back("ok on " + (focus ? focus->GetWindowText() : std::string("nothing")));
  }
  void OnCancel() override { events.push_back("cancel"); }
  // Destroying the window clears m_hWnd, which ends the tests' `while (dialog.m_hWnd)` pump loops.
  void OnClose() override {
    events.push_back("close");
    DestroyWindow();
  }
  // Ids 2027 to 2029 map to buttons[id - 2027], so 2028 logs "click Beta". Other ids and other
  // notification codes go to CDialog.
  bool OnCmdMsg(unsigned id, int code) override {
    if (id >= 2027 && id < 2030 && code == int(BN_CLICKED)) {
      events.push_back("click " + buttons[id - 2027].GetWindowText());
      return true;
    }
    return CDialog::OnCmdMsg(id, code);
  }
  // Each mouse move re-arms the timer, so the description waits for 500 ms without movement.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEMOVE) SetTimer(kHoverTimer, 500, nullptr);
    if (message == WM_TIMER && wParam == kHoverTimer) {
      // Killed first so that the description shows only once per pause in movement.
      KillTimer(kHoverTimer);
      ShowDescription();
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void ShowDescription() {
    // Uses the position recorded with the timer message, which is screen coordinates like
    // GetWindowRect. If that point lies over no button, nothing is drawn or logged.
    unsigned long pos = GetMessagePos();
    POINT p{GET_X_LPARAM(LPARAM(pos)), GET_Y_LPARAM(LPARAM(pos))};
    for (CButton& b : buttons) {
      RECT r;
      b.GetWindowRect(&r);
      if (!PtInRect(r, p)) continue;
      std::string text = "About " + b.GetWindowText();
      HDC dc = platform::GetDC(box);
      RECT all{0, 0, 10, 10};
      FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
      TextOutA(dc, 3, 2, text.c_str(), int(text.size()));
      platform::ReleaseDC(box, dc);
      // Moves the box to the pointer and shows it without taking activation from the dialog.
      platform::SetWindowPos(box, nullptr, int(p.x), int(p.y), 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      events.push_back("described " + b.GetWindowText());
    }
  }
};

using Driver = HeadlessTest;

TEST_F(Driver, AScriptDrivesAThreeButtonDialogAndTheTranscriptShowsIt) {
  UseScript(
      "click Beta\n"
      "key Tab\n"
      "key Enter\n"
      "key Escape\n"
      "hover Alpha\n"
      "wait 600\n"
      "close\n");
  CWinThread thread;
  DriverDialog dialog;
  ASSERT_TRUE(dialog.Build());
  // The elapsed time must come out at exactly 600, the script's only wait, which is longer than
  // the 500 ms hover delay.
  std::uint64_t start = GetTickCount64();
  while (dialog.m_hWnd) AfxPumpMessage();
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"click Beta", "ok on Gamma", "cancel",
                                                     "described &Alpha", "close"}));
  EXPECT_FALSE(IsWindow(dialog.box));  // owned windows go with their owner
  EXPECT_EQ(GetTickCount64() - start, 600u);
  // Every script step was used, so none is left over after "close".
  EXPECT_EQ(backend_->StepsLeft(), 0u);
  EXPECT_EQ(Transcript(), (std::vector<std::string>{
                              "dialog title=\"Driver\"",
                              "button caption=\"&Alpha\" rect=10,10,110,34",
                              "button caption=\"Beta\" rect=10,40,110,64",
                              "button caption=\"Gamma\" rect=10,70,110,94",
                              "tooltip text=\"About &Alpha\"",
                          }));
}

TEST_F(Driver, ARunLoopThatSleepsAndPeeksTakesTheScriptAtItsSleeps) {
  // The wait covers three 10 ms sleeps, and the click lands in the fourth sleep, at 40 ms.
  UseScript("wait 30\nclick Gamma\n");
  CWinThread thread;
  DriverDialog dialog;
  ASSERT_TRUE(dialog.Build());
  std::uint64_t start = GetTickCount64();
  std::uint64_t clickedAt = 0;
  while (dialog.events.empty()) {
    Sleep(10);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    if (!dialog.events.empty()) clickedAt = GetTickCount64() - start;
  }
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"click Gamma"}));
  // 30 ms of waiting, then the click arrives during the next 10 ms sleep.
  EXPECT_EQ(clickedAt, 40u);
}

// No script is given, so the first wait for input finds it used up and the process exits with one
// line on standard error.
TEST_F(Driver, AUsedUpScriptEndsTheRunWithOneLineWhileADialogWaits) {
  CWinThread thread;
  DriverDialog dialog;
  ASSERT_TRUE(dialog.Build());
  EXPECT_EXIT(
      {
        while (dialog.m_hWnd) AfxPumpMessage();
      },
      ::testing::ExitedWithCode(kNoPersonExitStatus),
      "^headless: the input script is used up while \"Driver\" waits for a person\n$");
}

// Each case exits with status 3: a step that does not fit the box, an answer the box lacks, and an
// empty script while a file dialog waits.
TEST_F(Driver, AStepThatCannotAnswerTheMessageBoxEndsTheRun) {
  UseScript("wait 5\nclick OK\n");
  EXPECT_EXIT(MessageBoxA(nullptr, "text", "Title", MB_OK), ::testing::ExitedWithCode(3),
              "headless: script line 2: 'click OK' cannot answer the message box \"Title\"");
  UseScript("message yes\n");
  EXPECT_EXIT(MessageBoxA(nullptr, "text", "Title", MB_OK), ::testing::ExitedWithCode(3),
              "it has no such button");
  UseScript("");
  OPENFILENAMEA request;
  char buffer[64] = "";
  request.lpstrFile = buffer;
  request.nMaxFile = sizeof buffer;
  request.lpstrTitle = "Pick";
  EXPECT_EXIT(GetOpenFileNameA(&request), ::testing::ExitedWithCode(3),
              "used up while the file dialog \"Pick\" waits for a person");
}

// The failing step is named by its script line, together with the dialog's title.
TEST_F(Driver, AClickOnAMissingButtonNamesIt) {
  UseScript("click Delta\n");
  CWinThread thread;
  DriverDialog dialog;
  ASSERT_TRUE(dialog.Build());
  EXPECT_EXIT(
      {
        while (dialog.m_hWnd) AfxPumpMessage();
      },
      ::testing::ExitedWithCode(3),
      "script line 1: no enabled visible button \"Delta\" in \"Driver\"");
}

}  // namespace
}  // namespace window_system_test
