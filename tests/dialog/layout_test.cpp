// Units, caption fitting, row layout, stretchable buttons, sizing and
// placing, in pixels from the headless font metrics: the message font is 12
// pixels high at 96 dpi with characters 6 pixels wide (maximum 12), so one
// width unit is 8 pixels, one height unit 13, the gap 4, and a button
// (4 x 13 / 3) + 2 x 2 = 21 pixels high.

#include "dialog_fixture.h"

#include "platform/resources.h"
#include "tests/support/environment.h"

namespace dialog_test {
namespace {

// Pixel sizes derived at the top of this file: width unit, height unit, gap and button height at
// 96 dpi.
constexpr int kU = 8, kH = 13, kG = 4, kB = 21;

TEST(RoundLayoutTest, HalvesRoundDown) {
  EXPECT_EQ(RoundLayout(2.0), 2);
  // 2.5 rounds down to 2, while anything above half rounds up.
  EXPECT_EQ(RoundLayout(2.5), 2);
  EXPECT_EQ(RoundLayout(2.51), 3);
  EXPECT_EQ(RoundLayout(4.333), 4);
}

class LayoutTest : public DialogTest {
 protected:
  // Raw pointer; each test owns it through unique_ptr.
  PopDialog* MakeDialog() {
    auto* dialog = new PopDialog(nullptr, nullptr);
    dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
    dialog->SetWindowText("Layout");
    return dialog;
  }
  // Control rectangle of item `index` in the dialog's client coordinates.
  RECT ControlRect(PopDialog* dialog, int index) {
    return ClientRectOf(dialog->GetItem(index)->ControlWindow(), dialog->m_hWnd);
  }
};

TEST_F(LayoutTest, UnitsComeFromTheDialogFont) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  EXPECT_EQ(dialog->WidthUnit(), kU);
  EXPECT_EQ(dialog->HeightUnit(), kH);
  EXPECT_EQ(dialog->Gap(), kG);
  EXPECT_DOUBLE_EQ(dialog->DisplayFactor(), 1.0);
}

// Expected positions: buttons at 4, 29, 54 and 79. Cancel at 4 + 4 x 25 + 13 + 8 = 121, with the
// empty row adding a height unit and a gap. The client area is 45 x 8 + 12 = 372 by 121 + 21 + 8 =
// 150.
TEST_F(LayoutTest, ChooserLayoutFollowsTheFormula) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  // Button k at (g, g + k (B + g)), 45 units wide.
  for (int k = 0; k < 4; ++k) {
    // Mode buttons are at every second item, since each is followed by a row break.
    RECT r = ControlRect(dialog.get(), k * 2);
    EXPECT_EQ(r.left, kG) << k;
    EXPECT_EQ(r.top, kG + k * (kB + kG)) << k;
    EXPECT_EQ(r.right - r.left, 45 * kU) << k;
    EXPECT_EQ(r.bottom - r.top, kB) << k;
  }
  int cancel = dialog->FindItem("cancel", false);
  RECT c = ControlRect(dialog.get(), cancel);
  EXPECT_EQ(c.left, kG);
  EXPECT_EQ(c.top, 4 * (kB + kG) + kH + 2 * kG);
  // Cancel keeps its requested 8 units, 64 pixels.
  EXPECT_EQ(c.right - c.left, 8 * kU);
  RECT client;
  GetClientRect(dialog->m_hWnd, &client);
  EXPECT_EQ(client.right, 45 * kU + 3 * kG);
  EXPECT_EQ(client.bottom, c.top + kB + 2 * kG);
  // Centred on the work area of the only monitor (1920 x 1040).
  RECT window;
  GetWindowRect(dialog->m_hWnd, &window);
  // The work area of 1920 x 1040 puts the centre at (960, 520); one pixel of slack allows for
  // rounding.
  EXPECT_NEAR((window.left + window.right) / 2.0, 960, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2.0, 520, 1);
  EXPECT_TRUE(dialog->IsRunning());

  // Five buttons in creation order. buttons[1] is the second mode button at top 29, and buttons[4]
  // is Cancel spanning 4 to 68 by 121 to 142.
  auto buttons = TranscriptLinesStartingWith("button ");
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[1],
            "button caption=\"High-Performance Processor with Default Settings\" rect=4,29,364,50");
  EXPECT_EQ(buttons[4], "button caption=\"Cancel\" rect=4,121,68,142");
  EXPECT_EQ(TranscriptLinesStartingWith("dialog ").at(0),
            "dialog title=\"Select Graphics Processor Mode\"");
}

// A caption is measured at 6 pixels per character divided by the 8-pixel unit. For a request of
// 45, up to 46 units keeps the request. Past that the width becomes the measured units plus one:
// 47 gives 48, and the 30-unit second line of the multi-line case gives 31.
TEST_F(LayoutTest, CaptionsWidenButtonsOnlyPastTheAllowance) {
  struct Case {
    int requested;
    std::string caption;
    int fitted;
  } cases[] = {
      {45, std::string(52, 'x'), 45},  // 39 units: well inside
      {45, std::string(61, 'x'), 45},  // 45.75 -> 46: two past 44 is allowed
      {45, std::string(62, 'x'), 45},  // 46.5 rounds down to 46
      {45, std::string(63, 'x'), 48},  // 47.25 -> 47 > 46
      {10, std::string(5, 'x') + "\n" + std::string(40, 'y'), 31},  // widest line counts
      {8, "Cancel", 8},              // fewer characters than 7: not measured
      {1, std::string(80, 'x'), 1},  // width 1 is never widened
      {0, std::string(80, 'x'), 0},  // stretchable
  };
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  for (const Case& c : cases) {
    int index = dialog->AddButtonItem("b", c.requested, c.caption.c_str(), nullptr);
    ASSERT_GE(index, 0);
    // Only fittedWidth changes; requestedWidth always keeps the value passed in.
    EXPECT_EQ(dialog->GetItem(index)->fittedWidth, c.fitted) << c.caption;
    EXPECT_EQ(dialog->GetItem(index)->requestedWidth, c.requested);
  }
}

// At 144 dpi the caption units round up and the 46-unit allowance of 96 dpi is not shown here: 54
// characters become 45 units and widen, while 53 characters give 44 and do not.
TEST_F(LayoutTest, HighDensityDisplaysRoundCaptionUnitsUp) {
  UseScript("", 144);
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  EXPECT_DOUBLE_EQ(dialog->DisplayFactor(), 1.5);
  ASSERT_EQ(dialog->WidthUnit(), 11);  // 9-pixel characters, maximum 18
  // 54 characters of 9 pixels: 44.2 units, rounded up to 45 > 44.
  int index = dialog->AddButtonItem("b", 45, std::string(54, 'x').c_str(), nullptr);
  // 45 units measured, plus one.
  EXPECT_EQ(dialog->GetItem(index)->fittedWidth, 46);
  index = dialog->AddButtonItem("c", 45, std::string(53, 'x').c_str(), nullptr);
  // 477 pixels / 11 gives 43.4, rounded up to 44, which stays within 44, so the request is kept.
  EXPECT_EQ(dialog->GetItem(index)->fittedWidth, 45);
}

// The first row is 4 + 360 + 4 = 368 pixels. The second row is 4 + 0 + 4 + 80 + 4 = 92, so the
// width-0 button is given the 276-pixel difference.
TEST_F(LayoutTest, StretchableButtonFillsItsRowAndPushesNeighbours) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  dialog->AddButtonItem("wide", 45, "Wide", nullptr);
  dialog->NewRow();
  int grow = dialog->AddButtonItem("grow", 0, "Grow", nullptr);
  int fixed = dialog->AddButtonItem("fixed", 10, "Fixed", nullptr);
  dialog->Show(SW_SHOWNORMAL, false);
  RECT g = ControlRect(dialog.get(), grow), f = ControlRect(dialog.get(), fixed);
  // The row was 92 pixels against 368: the width-0 button takes the 276.
  EXPECT_EQ(g.left, kG);
  EXPECT_EQ(g.right - g.left, 276);
  // The gap, the 276-pixel stretched button and another gap: 4 + 276 + 4.
  EXPECT_EQ(f.left, 8 + 276);
  EXPECT_EQ(f.right, kG + 45 * kU);  // flush with the widest row
  // Second row: the gap, one button height and a gap.
  EXPECT_EQ(f.top, kG + kB + kG);
}

// When the stretchable button is in the widest row, there is no wider row to fill up to.
TEST_F(LayoutTest, StretchableButtonInTheWidestRowKeepsWidthZero) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  int grow = dialog->AddButtonItem("grow", 0, "Grow", nullptr);
  int fixed = dialog->AddButtonItem("fixed", 10, "Fixed", nullptr);
  dialog->NewRow();
  dialog->AddButtonItem("short", 5, "S", nullptr);
  dialog->Show(SW_SHOWNORMAL, false);
  RECT g = ControlRect(dialog.get(), grow), f = ControlRect(dialog.get(), fixed);
  EXPECT_EQ(g.right - g.left, 0);
  // The zero-width button still has a gap on each side: 4 + 0 + 4.
  EXPECT_EQ(f.left, 2 * kG);
}

TEST_F(LayoutTest, RowBreaksMoveRowsDown) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  dialog->NewRow();  // before the first button
  int first = dialog->AddButtonItem("a", 5, "A", nullptr);
  dialog->NewRow();
  dialog->NewRow();  // an empty row
  int second = dialog->AddButtonItem("b", 5, "B", nullptr);
  dialog->Show(SW_SHOWNORMAL, false);
  // A row break before any button still adds an empty row, a height unit and a gap, below the top
  // gap.
  int top = kG + kG + kH;
  EXPECT_EQ(ControlRect(dialog.get(), first).top, top);
  // Below the first button's row (button plus gap) comes the empty row made by the doubled break
  // (height unit plus gap).
  EXPECT_EQ(ControlRect(dialog.get(), second).top, top + (kB + kG) + (kH + kG));
}

TEST_F(LayoutTest, FixedSizeIsKeptAndIsTheMinimumTrackingSize) {
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  // Requests a fixed 40 x 10 units with the resizable option on, which the grip checks below rely
  // on.
  dialog->CreateDialogWindow(40, 10, 0, false, true, false, true);
  dialog->AddButtonItem("a", 5, "A", nullptr);
  // 40 x 8 + 8 = 328 by 130 + 4 + 23 - 18 = 139 pixels, kept even though one small button would
  // need less.
  int width = 40 * kU + 2 * 4, height = 10 * kH + 4 + 23 - 18;
  dialog->Show(SW_SHOWNORMAL, false);
  RECT window;
  GetWindowRect(dialog->m_hWnd, &window);
  EXPECT_EQ(window.right - window.left, width);
  EXPECT_EQ(window.bottom - window.top, height);
  MINMAXINFO info;
  SendMessageA(dialog->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The minimum tracking size equals the created size, so the window cannot be dragged smaller
  // than it.
  EXPECT_EQ(info.ptMinTrackSize.x, width);
  EXPECT_EQ(info.ptMinTrackSize.y, height);
  // The resizable dialog has its grip in the lower right corner.
  ASSERT_NE(dialog->GetGrippie(), nullptr);
  ASSERT_NE(dialog->GetGrippie()->m_hWnd, nullptr);
  RECT client, grip = ClientRectOf(dialog->GetGrippie()->m_hWnd, dialog->m_hWnd);
  GetClientRect(dialog->m_hWnd, &client);
  EXPECT_EQ(grip.right, client.right);
  EXPECT_EQ(grip.bottom, client.bottom);
  EXPECT_EQ(grip.right - grip.left, 11);
  // A client-area mouse move over the grip sets the diagonal resize cursor.
  SendMessageA(dialog->GetGrippie()->m_hWnd, WM_SETCURSOR, WPARAM(dialog->GetGrippie()->m_hWnd),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(StandardCursorId(GetCursor()), IDC_SIZENWSE);
  // No icon 129 anywhere: the dialog has none.
  EXPECT_EQ(dialog->GetIcon(), nullptr);
}

TEST_F(LayoutTest, RememberedPositionIsUsedOnlyWhileOnADisplay) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  dialog->AddButtonItem("a", 5, "A", nullptr);
  dialog->Show(SW_SHOWNORMAL, false);
  SetWindowPos(dialog->m_hWnd, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Hiding with true keeps the position, so the next Show reuses (100, 120).
  dialog->Hide(true);
  EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
  dialog->Show(SW_SHOWNORMAL, false);
  RECT window;
  GetWindowRect(dialog->m_hWnd, &window);
  EXPECT_EQ(window.left, 100);
  EXPECT_EQ(window.top, 120);

  // Remembered on a second monitor that is then removed: centred instead.
  backend_->monitors = {MonitorLayout{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}},
                        MonitorLayout{RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1040}}};
  // The x position 2500 lies on the second monitor only.
  SetWindowPos(dialog->m_hWnd, nullptr, 2500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog->Hide(true);
  // After this the remembered spot is on no display, so the next Show centres the dialog again.
  backend_->monitors = {MonitorLayout{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}};
  dialog->Show(SW_SHOWNORMAL, false);
  GetWindowRect(dialog->m_hWnd, &window);
  EXPECT_NEAR((window.left + window.right) / 2.0, 960, 1);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

// Sets environment variables (null: unset) and restores them afterwards.
class ScopedEnvironment {
 public:
  // A null value unsets the variable; override_ puts the old values back when this object is
  // destroyed.
  explicit ScopedEnvironment(std::vector<std::pair<const char*, const char*>> values) {
    for (auto [name, value] : values) {
      if (value)
        override_.Set(name, value);
      else
        override_.Unset(name);
    }
  }

 private:
  EnvironmentOverride override_;
};

// A user interface in another language widens a button as soon as its
// caption needs more than the requested width.
TEST_F(LayoutTest, NonEnglishCaptionsWidenWithoutAllowance) {
  // A per-process folder holding the settings file that the language lookup reads through
  // ZN_COMMON_APPDATA.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("zn_dialog_language_" + std::to_string(platform::GetCurrentProcessId()));
  const std::string folderText = folder.string();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "znjstart.ini") << "[znjstart]\nlang_code=win\n";
  std::unique_ptr<PopDialog> german;
  {
    // LANGUAGE is unset so that LANG alone names the language.
    ScopedEnvironment environment(
        {{"ZN_COMMON_APPDATA", folderText.c_str()}, {"LANG", "de_DE"}, {"LANGUAGE", nullptr}});
    // The environment is needed only while the dialog is made; after that the dialog keeps its
    // language even once the variables are restored.
    german.reset(MakeDialog());
  }
  std::filesystem::remove_all(folder);
  // Fails if the language was not picked up from the settings file and LANG.
  ASSERT_TRUE(german->IsNonEnglish()) << "the settings library was not found";
  std::string caption(60, 'x');  // 45 units against 44
  // 60 x 6 / 8 = 45 units exceed 44, so the non-English dialog widens the button to 46.
  EXPECT_EQ(german->GetItem(german->AddButtonItem("b", 45, caption.c_str(), nullptr))->fittedWidth,
            46);
  std::unique_ptr<PopDialog> english(MakeDialog());
  EXPECT_FALSE(english->IsNonEnglish());
  // The same 45 units keep the request in English, because English allows up to 46.
  EXPECT_EQ(
      english->GetItem(english->AddButtonItem("b", 45, caption.c_str(), nullptr))->fittedWidth, 45);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

// 2,000,000,000 units times 8 pixels does not fit in an int, so only order and position are
// checked, not exact sizes.
TEST_F(LayoutTest, ExtremeWidthsStayInsideThePixelRange) {
  std::unique_ptr<PopDialog> dialog(MakeDialog());
  int huge = dialog->AddButtonItem("huge", 2000000000, "H", nullptr);
  dialog->AddButtonItem("next", 5, "N", nullptr);
  dialog->NewRow();
  // A negative width with an empty caption must still be accepted, and the dialog must still lay
  // out and run.
  int negative = dialog->AddButtonItem("negative", -50, "", nullptr);
  dialog->Show(SW_SHOWNORMAL, false);
  RECT h = ClientRectOf(dialog->GetItem(huge)->ControlWindow(), dialog->m_hWnd);
  EXPECT_EQ(h.left, kG);
  EXPECT_GT(h.right, h.left);
  // Whatever the fitting does, it never turns a negative request into a positive width.
  EXPECT_LE(dialog->GetItem(negative)->fittedWidth, 0);
  EXPECT_TRUE(dialog->IsRunning());
}

}  // namespace
}  // namespace dialog_test
