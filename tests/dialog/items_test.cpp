// The item table, lookups, descriptions, mnemonics, owners, the observer
// hooks, and destruction.
#include "dialog_fixture.h"

namespace dialog_test {
namespace {

// Dialogs here are owned by unique_ptr, so each test's dialog and its windows are destroyed by the
// end of the test.
class ItemsTest : public DialogTest {
 protected:
  std::unique_ptr<PopDialog> MakeDialog(PopDialogEvent* event = nullptr) {
    auto dialog = std::make_unique<PopDialog>(nullptr, event);
    dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
    return dialog;
  }
};

// Handler for buttons that must never be pressed; being called fails the test.
void NeverCalled(framework::CWnd*, char* name, std::int32_t) {
  ADD_FAILURE() << "handler of " << name << " called";
}

// The row break between the two buttons takes control id 0 and uses up no id, so b follows a
// directly.
TEST_F(ItemsTest, ButtonsGetConsecutiveControlIdsAndTheirMask) {
  auto dialog = MakeDialog();
  dialog->AddButtonItem("a", 5, "A", NeverCalled);
  dialog->NewRow();
  dialog->AddButtonItem("b", 5, "B", nullptr);
  const DialogItem* a = dialog->GetItem(0);
  const DialogItem* row = dialog->GetItem(1);
  const DialogItem* b = dialog->GetItem(2);
  EXPECT_EQ(a->type, DialogItemType::Button);
  EXPECT_EQ(a->controlId, 2027);
  // A button given a handler gets this exact mask; the handler-less b gets 0.
  EXPECT_EQ(a->eventMask, 0x208B7u);
  EXPECT_EQ(GetDlgCtrlID(a->ControlWindow()), 2027);
  EXPECT_EQ(row->type, DialogItemType::RowBreak);
  EXPECT_EQ(row->controlId, 0);
  EXPECT_EQ(b->controlId, 2028);
  EXPECT_EQ(b->eventMask, 0u);
  // Buttons take no tab stop and are not default buttons.
  auto style = GetWindowLongPtrA(a->ControlWindow(), GWL_STYLE);
  EXPECT_EQ(style & long(WS_TABSTOP), 0);
  EXPECT_EQ(style & 0xF, long(BS_PUSHBUTTON));
  EXPECT_EQ(dialog->FindItemByControl(2028), 2);
  // Although the row break's control id is 0, looking up id 0 finds nothing.
  EXPECT_EQ(dialog->FindItemByControl(0), -1);
}

// Each caption carries a mnemonic, so every accepted button also adds an accelerator entry.
TEST_F(ItemsTest, TheTableHoldsAThousandItemsAndRefusesMore) {
  auto dialog = MakeDialog();
  for (int i = 0; i < EZDialog::kMaxItems; ++i)
    ASSERT_EQ(dialog->AddButtonItem(("b" + std::to_string(i)).c_str(), 3, "&x", nullptr), i);
  EXPECT_EQ(dialog->AddButtonItem("extra", 3, "extra", nullptr), -1);
  // A row break on a full table is refused as well, so the count stays at kMaxItems.
  dialog->NewRow();
  EXPECT_EQ(dialog->GetItemCount(), EZDialog::kMaxItems);
  EXPECT_EQ(dialog->FindItem("extra", true), -1);
  // Every button registered its mnemonic; the table is full at 1000.
  EXPECT_EQ(dialog->GetAccelerators().size(), 1000u);
}

TEST_F(ItemsTest, LookupsAreExactAndFailuresAreTraced) {
  auto dialog = MakeDialog();
  dialog->AddButtonItem("power", 5, "Power", nullptr);
  // The lookup is case-sensitive: "Power" misses the item named "power", the description stays
  // unset and the miss is written to the trace.
  dialog->SetItemDescription("Power", "ignored");
  EXPECT_EQ(dialog->GetItem(0)->description, nullptr);
  EXPECT_NE(Trace().find("Internal Error: Tile Power is not found"), std::string::npos);
  EXPECT_EQ(dialog->FindItem("missing", true), -1);
  // FindItem with true fails without writing the name to the trace.
  EXPECT_EQ(Trace().find("missing"), std::string::npos);
  EXPECT_EQ(dialog->FindItem("power", false), 0);
}

TEST_F(ItemsTest, DescriptionsAreCopiedAndCutAt259) {
  auto dialog = MakeDialog();
  dialog->AddButtonItem("a", 5, "A", nullptr);
  std::string text = "Use defaults";
  dialog->SetItemDescription("a", text.c_str());
  // Changing the source after the call leaves the stored text unchanged, so the dialog keeps its
  // own copy.
  text[0] = 'X';
  EXPECT_STREQ(dialog->GetItem(0)->description, "Use defaults");
  std::string longText(400, 'd');
  dialog->SetItemDescription("a", longText.c_str());
  // A 400-character description is stored as its first 259 characters.
  EXPECT_EQ(std::string(dialog->GetItem(0)->description), std::string(259, 'd'));
}

TEST_F(ItemsTest, MnemonicsRegisterOncePerButton) {
  auto dialog = MakeDialog();
  dialog->AddButtonItem("apply", 8, "&apply", nullptr);
  dialog->AddButtonItem("apply", 8, "&apply", nullptr);  // same name: the first item's id
  dialog->AddButtonItem("plain", 8, "Plain", nullptr);
  dialog->AddButtonItem("trailing", 8, "Cut&", nullptr);
  dialog->AddButtonItem("bee", 8, "A&b&c", nullptr);
  const auto& table = dialog->GetAccelerators();
  // Five buttons take ids 2027 to 2031 but only two register a mnemonic. The repeated "apply" adds
  // nothing, "Plain" has no ampersand, and "Cut&" has no letter after its ampersand.
  ASSERT_EQ(table.size(), 2u);
  // The letter after the ampersand is stored upper-cased and paired with Alt.
  EXPECT_EQ(table[0].flags, FALT);
  EXPECT_EQ(table[0].key, 'A');
  EXPECT_EQ(table[0].command, 2027);
  EXPECT_EQ(table[1].key, 'B');
  // "A&b&c" registers B, taken from its first ampersand, under the fifth button's id, 2027 + 4.
  EXPECT_EQ(table[1].command, 2027 + 4);
}

TEST_F(ItemsTest, OwnerIsTheActiveWindowsLastActiveVisiblePopup) {
  auto lone = MakeDialog();
  // With no active window there is no owner, and the dialog gets WS_EX_APPWINDOW instead.
  EXPECT_EQ(lone->GetOwnerWindow(), nullptr);
  EXPECT_TRUE(GetWindowLongPtrA(lone->m_hWnd, GWL_EXSTYLE) & long(WS_EX_APPWINDOW));
  lone.reset();

  // A visible captioned popup made active, so that FindOwnerWindow has a candidate.
  WindowHandle main = CreateWindowExA(0, kStaticClass, "Main", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                      10, 10, 300, 200, nullptr, 0);
  ASSERT_NE(main, nullptr);
  SetActiveWindow(main);
  EXPECT_EQ(FindOwnerWindow(), main);
  auto owned = MakeDialog();
  EXPECT_EQ(owned->GetOwnerWindow(), main);
  EXPECT_EQ(GetWindow(owned->m_hWnd, GW_OWNER), main);
  // An owned dialog drops WS_EX_APPWINDOW.
  EXPECT_FALSE(GetWindowLongPtrA(owned->m_hWnd, GWL_EXSTYLE) & long(WS_EX_APPWINDOW));
  owned.reset();
  DestroyWindow(main);
  EXPECT_EQ(FindOwnerWindow(), nullptr);  // no window left in the process
}

// Observer that records each hook in call order and returns chosen values. The test can then see
// which hook results become the dialog's return values.
struct RecordingEvent : PopDialogEvent {
  std::vector<std::string> calls;
  int BeforeCreate(PopDialog*) override { return Note("BeforeCreate", 1); }
  // This 11 comes back as CreateDialogWindow's return value.
  int AfterCreate(PopDialog*) override { return Note("AfterCreate", 11); }
  int BeforeAddButton(PopDialog*, const char* name, int width, const char*, ItemHandler) override {
    return Note("BeforeAddButton " + std::string(name) + " " + std::to_string(width), 1);
  }
  int AfterAddButton(PopDialog* d, const char* name, int, const char*, ItemHandler) override {
    // The button exists by now.
    return Note("AfterAddButton " + std::string(name), d->FindItem(name, true) + 20);
  }
  int BeforeShow(PopDialog*) override { return Note("BeforeShow", 1); }
  // Returns 33 only if the dialog already counts as running when AfterShow is called.
  int AfterShow(PopDialog* d) override { return Note("AfterShow", d->IsRunning() ? 33 : 0); }
  int BeforeRun(PopDialog*) override { return Note("BeforeRun", 1); }
  int AfterRun(PopDialog*) override { return Note("AfterRun", 1); }
  int Note(const std::string& call, int result) {
    calls.push_back(call);
    return result;
  }
};

// Ends the run with 9 on the first press.
void EndAtOnce(framework::CWnd* dialog, char*, std::int32_t) {
  static_cast<PopDialog*>(dialog)->EndWithResult(9);
}

TEST_F(ItemsTest, ObserverHooksFrameEveryStepAndGiveTheirResults) {
  UseScript("click Go\n");
  RecordingEvent event;
  {
    auto dialog = std::make_unique<PopDialog>(nullptr, &event);
    EXPECT_EQ(dialog->CreateDialogWindow(0, 0, 0, true, false, false, true), 11);
    // Item index 0 plus 20, passed through from AfterAddButton.
    EXPECT_EQ(dialog->AddButton("go", 5, "Go", EndAtOnce), 20);
    EXPECT_EQ(dialog->Show(SW_SHOWNORMAL, false), 33);
    // Run returns the code from EndWithResult, not AfterRun's 1.
    EXPECT_EQ(dialog->Run(), 9);
    EXPECT_EQ(dialog->GetEvent(), &event);
  }
  std::vector<std::string> expected = {"BeforeCreate",      "AfterCreate", "BeforeAddButton go 5",
                                       "AfterAddButton go", "BeforeShow",  "AfterShow",
                                       "BeforeRun",         "AfterRun"};
  EXPECT_EQ(event.calls, expected);
}

TEST_F(ItemsTest, DeletingANeverShownDialogDestroysItsWindows) {
  auto dialog = MakeDialog();
  dialog->AddButtonItem("a", 5, "A", NeverCalled);
  dialog->AddButtonItem("cancel", 5, "Cancel", NeverCalled);
  dialog->SetItemDescription("a", "text");
  WindowHandle window = dialog->m_hWnd;
  WindowHandle button = dialog->GetItem(0)->ControlWindow();
  WindowHandle popup = dialog->GetToolTip()->GetPopupWindow();
  ASSERT_TRUE(IsWindow(window) && IsWindow(button) && IsWindow(popup));
  // The dialog was never shown or run, so it was never made the current dialog.
  EXPECT_EQ(CurrentDialog, nullptr);
  // Destroying the object takes down the dialog window, its buttons and the tooltip popup made for
  // the description.
  dialog.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(button));
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(ItemsTest, HooksAreInstalledForTheDialogsLife) {
  auto dialog = MakeDialog();
  const ZnListPtr& hooks = dialog->GetHookList();
  // The hook list is 1-based; slots 1 to 3 each hold an installed hook.
  ASSERT_EQ(hooks.GetCount(), 3);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_NE(hooks.Get(slot), nullptr) << slot;
  // Slot 1 is the keyboard hook.
  auto keyboard = static_cast<HHOOK>(hooks.Get(1));
  dialog.reset();
  EXPECT_FALSE(UnhookWindowsHookEx(keyboard));  // already removed
}

TEST_F(ItemsTest, ButtonWithoutDialogWindowIsCountedAfterTellingTheUser) {
  UseScript("message ok\n");
  PopDialog dialog(nullptr, nullptr);  // no window created
  // The script line answers the message box. The item is still added and counted, only without a
  // control window.
  EXPECT_EQ(dialog.AddButtonItem("a", 5, "A", nullptr), 0);
  EXPECT_EQ(dialog.GetItemCount(), 1);
  EXPECT_EQ(dialog.GetItem(0)->ControlWindow(), nullptr);
  // The box shown to the user is found in the transcript by its "messagebox " prefix.
  auto boxes = TranscriptLinesStartingWith("messagebox ");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("text=\"Bad button\""), std::string::npos);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

// A dialog that takes the presses of buttons without a handler itself.
class ClaimingDialog : public PopDialog {
 public:
  // Records "name:reason" and returns true to claim the press.
  bool HandleUnclaimedPress(const char* name, std::int32_t reason) override {
    claimed.push_back(std::string(name) + ":" + std::to_string(reason));
    return true;
  }
  // Answering true makes handler-less buttons take the same mask as buttons with a handler.
  bool HasUnclaimedPressHandler() override { return true; }
  std::vector<std::string> claimed;
};

TEST_F(ItemsTest, UnclaimedPressesGoToTheDialogWhenItWantsThem) {
  ClaimingDialog dialog;
  dialog.CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog.AddButtonItem("plain", 5, "Plain", nullptr);
  EXPECT_EQ(dialog.GetItem(0)->eventMask, 0x208B7u);
  // Presses item 0 with reason 2. The handler runs only when DispatchPending is called.
  dialog.PressItem(0, 2);
  dialog.DispatchPending();
  EXPECT_EQ(dialog.claimed, std::vector<std::string>{"plain:2"});

  // A plain dialog leaves such a button without reasons.
  auto plain = std::make_unique<PopDialog>(nullptr, nullptr);
  plain->CreateDialogWindow(0, 0, 0, true, false, false, true);
  plain->AddButtonItem("plain", 5, "Plain", nullptr);
  // Without the override, a handler-less button gets mask 0.
  EXPECT_EQ(plain->GetItem(0)->eventMask, 0u);
}

}  // namespace
}  // namespace dialog_test
