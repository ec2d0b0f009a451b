// The run loop from headless scripts: clicks, keys, Escape and the close box,
// the result codes, the close request of EndWithResult, and presses queued
// behind a press.
#include "dialog_fixture.h"

#include "mthread/semaphore.h"

namespace dialog_test {
namespace {

class RunTest : public DialogTest {};

// One scripted chooser run and its expected outcome. Reason 2 comes from clicks, Space, Escape and
// the close box, and 4 from Enter. A close request is expected only when EndWithResult ran, that
// is for the mode buttons.
struct ChooserCase {
  const char* script;
  int result;
  const char* handler;  // the one handler call expected
  int reason;
  int closeRequests;
};

class ChooserRunTest : public RunTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserRunTest, ScriptGivesTheCode) {
  const ChooserCase& c = GetParam();
  UseScript(c.script);
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  EXPECT_EQ(dialog->Run(), c.result);
  ASSERT_EQ(Chosen().names.size(), 1u);
  EXPECT_EQ(Chosen().names[0], c.handler);
  EXPECT_EQ(Chosen().reasons[0], c.reason);
  // Queued removes what it counts, so the close request left by EndWithResult is counted once
  // here.
  EXPECT_EQ(Queued(dialog->m_hWnd, WM_CLOSE), c.closeRequests);
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserRunTest,
    ::testing::Values(
        ChooserCase{"click High-Performance Processor with Recommended Settings\n", 3, "power_opt",
                    2, 1},
        ChooserCase{"click High-Performance Processor with Default Settings\n", 2, "power", 2, 1},
        ChooserCase{"click Integrated Graphics (for troubleshooting)\n", 1, "integrated", 2, 1},
        ChooserCase{"click Remove per Application Settings, use defaults\n", 4, "delete", 2, 1},
        ChooserCase{"click Cancel\n", 0, "cancel", 2, 0}, ChooserCase{"close\n", 0, "cancel", 2, 0},
        ChooserCase{"key Escape\n", 0, "cancel", 2, 0},
        ChooserCase{"key Alt+F4\n", 0, "cancel", 2, 0},
        // The first button has the focus when the run starts.
        ChooserCase{"key Enter\n", 3, "power_opt", 4, 1},
        ChooserCase{"key Tab\nkey Enter\n", 2, "power", 4, 1},
        ChooserCase{"key Space\n", 3, "power_opt", 2, 1},
        // Shift+Tab from the first wraps to the last; Tab from the last to
        // the first.
        ChooserCase{"key Shift+Tab\nkey Enter\n", 0, "cancel", 4, 0},
        ChooserCase{"key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\n", 3, "power_opt", 4,
                    1}));

TEST_F(RunTest, EnterAndTabWithoutFocusDoNothing) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), nullptr);
  // With no focus Enter is not handled and returns false, while Tab is consumed but moves nothing.
  EXPECT_FALSE(dialog->HandleKey(nullptr, WM_KEYDOWN, VK_RETURN));
  EXPECT_TRUE(dialog->HandleKey(nullptr, WM_KEYDOWN, VK_TAB));  // consumed, nothing moves
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(dialog->GetPendingIndex(), -1);
  // A disabled dialog takes no keys at all.
  SetFocus(dialog->GetItem(0)->ControlWindow());
  // Disabling the dialog makes HandleKey return false for both keys and leaves nothing pending.
  EnableWindow(dialog->m_hWnd, false);
  EXPECT_FALSE(dialog->HandleKey(GetFocus(), WM_KEYDOWN, VK_RETURN));
  EXPECT_FALSE(dialog->HandleKey(GetFocus(), WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(dialog->GetPendingIndex(), -1);
}

// Static log of "name:reason" entries shared by the Record handlers; each test that uses it clears
// it first.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void Record(framework::CWnd*, char* name, std::int32_t reason) {
  Calls().push_back(std::string(name) + ":" + std::to_string(reason));
}
// Sets the result but does not end the run.
void RecordAndSetSeven(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Record(dialog, name, reason);
  static_cast<PopDialog*>(dialog)->SetResultCode(7);
}
void RecordAndEnd(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Record(dialog, name, reason);
  static_cast<PopDialog*>(dialog)->EndWithResult(5);
}
// Lets the first press through and ends the run with 6 on the second call.
void RecordAndEndOnSecond(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Record(dialog, name, reason);
  if (Calls().size() == 2) static_cast<PopDialog*>(dialog)->EndWithResult(6);
}

TEST_F(RunTest, WithoutCancelOrExitEscapeIsIgnoredAndTheCloseBoxEndsTheRun) {
  UseScript("click Set\nkey Escape\nclose\n");
  Calls().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->SetWindowText("No cancel");
  dialog->AddButton("set", 5, "Set", RecordAndSetSeven);
  dialog->Show(SW_SHOWNORMAL, false);
  // Escape does nothing with neither cancel nor exit. The close box ends the run, and Run returns
  // the 7 set by the click.
  EXPECT_EQ(dialog->Run(), 7);
  EXPECT_EQ(Calls(), std::vector<std::string>{"set:2"});
  // Closing destroyed the window and cleared m_hWnd, but the PopDialog object is still alive.
  EXPECT_EQ(dialog->m_hWnd, nullptr);  // the window is gone, the object stays
  EXPECT_FALSE(dialog->IsRunning());
}

TEST_F(RunTest, ExitIsPressedWhenThereIsNoCancel) {
  UseScript("key Escape\n");
  Calls().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  // A handler-less "cancel" has mask 0, so Escape passes it over and presses "exit" instead.
  dialog->AddButton("cancel", 5, "No handler", nullptr);  // mask 0: not usable
  dialog->AddButton("exit", 5, "Exit", RecordAndEnd);
  dialog->Show(SW_SHOWNORMAL, false);
  EXPECT_EQ(dialog->Run(), 5);
  EXPECT_EQ(Calls(), std::vector<std::string>{"exit:2"});
  // Pressing exit in place of cancel still counts as cancel pressed.
  EXPECT_TRUE(dialog->WasCancelPressed());
}

// Two clicks queued before the run starts.
void QueueClicks(PopDialog* dialog, const char* first, const char* second) {
  // Injects a move, press and release at the centre of each named button's screen rectangle. The
  // clicks stay queued until Run starts pumping.
  for (const char* name : {first, second}) {
    RECT r;
    GetWindowRect(dialog->GetItem(dialog->FindItem(name, false))->ControlWindow(), &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    InjectMouse(WM_MOUSEMOVE, centre);
    InjectMouse(WM_LBUTTONDOWN, centre);
    InjectMouse(WM_LBUTTONUP, centre);
  }
}

// The first click's handler ends the run, so the second click stays in the queue and its handler
// never runs.
TEST_F(RunTest, ClickQueuedBehindAnEndingPressIsNeverDispatched) {
  Calls().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->AddButton("first", 5, "First", RecordAndEnd);
  dialog->AddButton("second", 5, "Second", Record);
  dialog->Show(SW_SHOWNORMAL, false);
  QueueClicks(dialog.get(), "first", "second");
  EXPECT_EQ(dialog->Run(), 5);
  EXPECT_EQ(Calls(), std::vector<std::string>{"first:2"});
  dialog.reset();  // the rest of the queue goes with the window
  MSG m;
  // Nothing at all is left queued once the dialog is destroyed.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(RunTest, QueuedClicksAreDispatchedOneByOne) {
  Calls().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->AddButton("first", 5, "First", RecordAndEndOnSecond);
  dialog->AddButton("second", 5, "Second", RecordAndEndOnSecond);
  dialog->Show(SW_SHOWNORMAL, false);
  QueueClicks(dialog.get(), "first", "second");
  // Both queued clicks are dispatched in order; the second call ends the run with 6.
  EXPECT_EQ(dialog->Run(), 6);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"first:2", "second:2"}));
}

// Holding the semaphore here blocks EndWithResult from posting its close request. The result code
// and the stop still take effect.
TEST_F(RunTest, EndWithResultPostsNoCloseRequestWhileTheSemaphoreIsHeld) {
  Semaphore* guard = startup::DialogCloseRequestSemaphore();
  ASSERT_NE(guard, nullptr);
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  ASSERT_TRUE(guard->TryLock(0));
  dialog->EndWithResult(2);
  // Checked while the test still holds the semaphore.
  EXPECT_EQ(Queued(dialog->m_hWnd, WM_CLOSE), 0);
  guard->Unlock();
  EXPECT_EQ(dialog->GetResultCode(), 2);
  EXPECT_FALSE(dialog->IsRunning());
  dialog->EndWithResult(3);
  // With the semaphore free, exactly one close request is posted.
  EXPECT_EQ(Queued(dialog->m_hWnd, WM_CLOSE), 1);
  // The semaphore was given back.
  EXPECT_TRUE(guard->TryLock(0));
  guard->Unlock();
}

TEST_F(RunTest, CloseRequestAfterTheRunDestroysTheWindowOnly) {
  UseScript("click Integrated Graphics (for troubleshooting)\n");
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  // The click left a close request in the queue, and the dispatch loop below handles it after Run
  // returns.
  EXPECT_EQ(dialog->Run(), 1);
  WindowHandle window = dialog->m_hWnd;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // The close request destroyed the window and cleared m_hWnd without calling any handler again.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dialog->m_hWnd, nullptr);
  EXPECT_EQ(Chosen().names.size(), 1u);  // the close pressed nothing
}

TEST_F(RunTest, AltMnemonicFocusesAndPresses) {
  UseScript("key Alt+B\n");
  Calls().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->AddButton("apply", 8, "&Apply", Record);
  dialog->AddButton("bye", 8, "&Bye", RecordAndEnd);
  dialog->Show(SW_SHOWNORMAL, false);
  // Alt+B matches the "&Bye" mnemonic and presses bye with reason 2, which ends the run with 5.
  EXPECT_EQ(dialog->Run(), 5);
  EXPECT_EQ(Calls(), std::vector<std::string>{"bye:2"});
  // The mnemonic also moved the focus to the pressed button.
  EXPECT_EQ(GetFocus(), dialog->GetItem(1)->ControlWindow());
}

TEST_F(RunTest, RunWithoutShowReturnsAtOnce) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->SetResultCode(42);
  // A dialog that was never shown returns its current result code from Run straight away, without
  // dispatching anything.
  EXPECT_EQ(dialog->Run(), 42);
  EXPECT_TRUE(Chosen().names.empty());
}

TEST_F(RunTest, OutOfRangePressIsIgnored) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  // Indices past the table and below zero are dropped without a press.
  dialog->PressItem(1000, 2);
  dialog->DispatchPending();
  dialog->PressItem(-1, 2);
  dialog->DispatchPending();
  // Index 1 is a row break with no handler, so it is ignored too.
  dialog->PressItem(1, 2);  // a row break: no handler
  dialog->DispatchPending();
  EXPECT_TRUE(Chosen().names.empty());
  EXPECT_EQ(dialog->GetPendingIndex(), -1);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

class HookTest : public DialogTest {};

// Tab and Enter are injected outside any Run; the keyboard hook acts on them as they are fetched
// from the queue.
TEST_F(HookTest, KeyboardHookHandlesKeysOutsideThePump) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  WindowHandle first = dialog->GetItem(0)->ControlWindow();
  ASSERT_EQ(GetFocus(), first);
  // No Run is in progress, so the test sets CurrentDialog itself before injecting input.
  CurrentDialog = dialog.get();
  InjectKey(WM_KEYDOWN, VK_TAB);
  MSG m;
  // The hook consumes the key on fetching: focus moves, no Tab arrives.
  bool tabArrived = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_KEYDOWN && m.wParam == VK_TAB) tabArrived = true;
    DispatchMessageA(&m);
  }
  EXPECT_FALSE(tabArrived);
  // Tab skips the row break at item 1 and lands on the second mode button, item 2.
  EXPECT_EQ(GetFocus(), dialog->GetItem(2)->ControlWindow());
  InjectKey(WM_KEYDOWN, VK_RETURN);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Enter leaves item 2 pending, and DispatchPending then calls "power" with reason 4.
  EXPECT_EQ(dialog->GetPendingIndex(), 2);
  dialog->DispatchPending();
  EXPECT_EQ(Chosen().names, std::vector<std::string>{"power"});
  EXPECT_EQ(Chosen().reasons, std::vector<int>{4});
}

TEST_F(HookTest, WheelActsOnTheButtonUnderThePointer) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  // Set as in the keyboard test, since no Run is in progress.
  CurrentDialog = dialog.get();
  WindowHandle focused = dialog->GetItem(0)->ControlWindow();
  WindowHandle under = dialog->GetItem(4)->ControlWindow();
  RECT r;
  GetWindowRect(under, &r);
  // Moves the pointer onto the third mode button, item 4.
  InjectMouse(WM_MOUSEMOVE, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  // The wheel message is posted to the focused first button. After fetching, it must name the
  // button under the pointer instead.
  PostMessageA(focused, WM_MOUSEWHEEL, WPARAM(WHEEL_DELTA) << 16, 0);
  MSG m;
  WindowHandle wheelTarget = nullptr;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_MOUSEWHEEL) wheelTarget = m.hwnd;
    DispatchMessageA(&m);
  }
  EXPECT_EQ(wheelTarget, under);
}

// CallMsgFilterA returns true when the filter swallows the message.
TEST_F(HookTest, MessageFilterSwallowsRightClicksAndForeignKeys) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  CurrentDialog = dialog.get();
  WindowHandle other =
      CreateWindowExA(0, kStaticClass, "Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0);
  MSG right{};
  right.hwnd = dialog->GetItem(0)->ControlWindow();
  right.message = WM_RBUTTONDOWN;
  // A right-click on the dialog's own button is swallowed.
  EXPECT_TRUE(CallMsgFilterA(&right, MSGF_MESSAGEBOX));
  MSG foreignKey{};
  foreignKey.hwnd = other;
  foreignKey.message = WM_KEYDOWN;
  foreignKey.wParam = 'A';
  // A key aimed at a window outside the dialog is swallowed while the dialog is enabled.
  EXPECT_TRUE(CallMsgFilterA(&foreignKey, MSGF_MESSAGEBOX));
  MSG ownKey = foreignKey;
  ownKey.hwnd = dialog->GetItem(0)->ControlWindow();
  // A key for the dialog's own button passes through.
  EXPECT_FALSE(CallMsgFilterA(&ownKey, MSGF_MESSAGEBOX));
  // A disabled dialog lets foreign keys through.
  EnableWindow(dialog->m_hWnd, false);
  // A disabled dialog lets the same foreign key through.
  EXPECT_FALSE(CallMsgFilterA(&foreignKey, MSGF_MESSAGEBOX));
  DestroyWindow(other);
}

TEST_F(HookTest, TwoDialogsPassEventsAlongTheChain) {
  // Both dialogs install their hooks, so the newer dialog's hooks sit in the chain together with
  // the older one's.
  std::unique_ptr<PopDialog> older(BuildChooser());
  std::unique_ptr<PopDialog> newer(BuildChooser());
  newer->Show(SW_SHOWNORMAL, false);
  CurrentDialog = newer.get();
  // Not swallowed by either dialog's hook: reaches the end of the chain.
  MSG ownKey{};
  ownKey.hwnd = newer->GetItem(0)->ControlWindow();
  ownKey.message = WM_KEYDOWN;
  // An own key that neither dialog swallows passes along the whole chain, and CallMsgFilterA
  // returns false.
  EXPECT_FALSE(CallMsgFilterA(&ownKey, MSGF_MESSAGEBOX));
  // Destroying the newer dialog removes its hooks but must leave the older dialog's in place.
  newer.reset();
  // The older dialog's hooks still work once the newer ones are gone.
  older->Show(SW_SHOWNORMAL, false);
  CurrentDialog = older.get();
  MSG right{};
  right.hwnd = older->GetItem(0)->ControlWindow();
  right.message = WM_RBUTTONDOWN;
  // The older dialog's filter still swallows a right-click on its own button.
  EXPECT_TRUE(CallMsgFilterA(&right, MSGF_MESSAGEBOX));
}

}  // namespace
}  // namespace dialog_test
