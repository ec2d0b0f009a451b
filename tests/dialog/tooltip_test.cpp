// The description box: the hover timer, placement near the pointer and the
// dialog's edges, and no redrawing for the same text at the same point. The
// tooltip font is the system status font (12 pixels, characters 6 wide), so
// a box is (characters + 2) x 6 wide and 11 + 4 high; the pointer offsets
// are 32 / 4 = 8 and 32 / 2 = 16.
#include <cstring>

#include "dialog/md5.h"
#include "dialog_fixture.h"

namespace dialog_test {
namespace {

// The distance from the pointer to the box on each axis. It is added when the box sits below and
// right, and subtracted when the box flips above or left.
constexpr int kOffsetX = 8, kOffsetY = 16;

// Md5Hex yields uppercase hex; these fixed inputs pin it before the digest test below relies on
// it.
TEST(Md5Test, KnownDigests) {
  EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(
      Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
      "57EDF4A22BE3C955AC49DA2E2107B67A");
}

class ToolTipTest : public DialogTest {
 protected:
  // Gives the centre of the item's control in the dialog's client coordinates, the same space as
  // the tooltip box; halves round toward zero.
  static POINT CentreInClient(PopDialog* dialog, int index) {
    RECT r = ClientRectOf(dialog->GetItem(index)->ControlWindow(), dialog->m_hWnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

// What each Enter press on the first button records: whether the box was up, and the tick count at
// that moment.
struct Sighting {
  bool visible;
  std::uint64_t at;
};
// A function-local static, so the plain-function callback can reach it; it outlives a test, so the
// test that uses it clears it first.
std::vector<Sighting>& Sightings() {
  static std::vector<Sighting> s;
  return s;
}
// Enter on the focused first button: notes whether the box is up, and ends
// the run at the second press.
void NoteToolTip(framework::CWnd* dialog, char*, std::int32_t) {
  auto* pop = static_cast<PopDialog*>(dialog);
  Sightings().push_back({pop->GetToolTip()->IsVisible(), GetTickCount64()});
  // Run returns this 1, which the hover test expects.
  if (Sightings().size() == 2) pop->EndWithResult(1);
}

TEST_F(ToolTipTest, DescriptionAppearsFiveHundredMillisecondsAfterHovering) {
  // Enter comes 440 ms after the hover, before the 500 ms delay, and again at 540 ms, after it;
  // the first button holds focus, so both presses reach NoteToolTip.
  UseScript("hover Second\nwait 440\nkey Enter\nwait 100\nkey Enter\n");
  Sightings().clear();
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(0, 0, 0, true, false, false, true);
  dialog->SetWindowText("Hover");
  dialog->AddButton("first", 45, "First", NoteToolTip);
  dialog->NewRow();
  dialog->AddButton("second", 45, "Second", nullptr);
  dialog->SetItemDescription("second", "Describes the second button");
  dialog->Show(SW_SHOWNORMAL, false);
  EXPECT_EQ(dialog->Run(), 1);
  ASSERT_EQ(Sightings().size(), 2u);
  EXPECT_FALSE(Sightings()[0].visible);
  EXPECT_TRUE(Sightings()[1].visible);
  EXPECT_EQ(TranscriptLinesStartingWith("tooltip "),
            std::vector<std::string>{"tooltip text=\"Describes the second button\""});

  // Below and to the right of the pointer, which rests on the button's centre.
  POINT pointer = CentreInClient(dialog.get(), 2);
  RECT box = dialog->GetToolTip()->GetBox();
  EXPECT_EQ(box.left, pointer.x + kOffsetX);
  EXPECT_EQ(box.top, pointer.y + kOffsetY);
  // 27 characters, so (27 + 2) x 6 = 174 pixels.
  EXPECT_EQ(box.right - box.left, int(std::strlen("Describes the second button") + 2) * 6);
  EXPECT_EQ(box.bottom - box.top, 11 + 4);
  RECT popup;
  GetWindowRect(dialog->GetToolTip()->GetPopupWindow(), &popup);
  POINT origin{0, 0};
  ClientToScreen(dialog->m_hWnd, &origin);
  // The popup sits at the client origin in screen coordinates plus the box, so GetBox is in client
  // coordinates.
  EXPECT_EQ(popup.left, origin.x + box.left);
  EXPECT_EQ(popup.top, origin.y + box.top);
}

TEST_F(ToolTipTest, ButtonWithoutDescriptionShowsNothing) {
  // Cancel has no description, so even after 600 ms nothing is shown; clicking it makes Run return
  // 0.
  UseScript("hover Cancel\nwait 600\nclick Cancel\n");
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  EXPECT_EQ(dialog->Run(), 0);
  EXPECT_TRUE(TranscriptLinesStartingWith("tooltip ").empty());
  EXPECT_FALSE(dialog->GetToolTip()->IsVisible());
}

TEST_F(ToolTipTest, ChooserDescriptionIsShownAndAClickHidesIt) {
  UseScript(
      "hover High-Performance Processor with Recommended Settings\nwait 600\n"
      "click High-Performance Processor with Recommended Settings\n");
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  // Clicking the described button picks its result, 3, and takes down both the box and its popup
  // window.
  EXPECT_EQ(dialog->Run(), 3);
  EXPECT_EQ(TranscriptLinesStartingWith("tooltip "),
            std::vector<std::string>{
                "tooltip text=\"Selects dedicated Nvidia card and applies recommended settings\""});
  EXPECT_FALSE(dialog->GetToolTip()->IsVisible());
  EXPECT_FALSE(IsWindowVisible(dialog->GetToolTip()->GetPopupWindow()));
}

TEST_F(ToolTipTest, BoxIsPlacedAwayFromTheDialogsEdges) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  RECT window;
  GetWindowRect(dialog->m_hWnd, &window);
  const long width = window.right - window.left, height = window.bottom - window.top;
  const std::string text = "Use defaults";  // 14 x 6 = 84 wide, 15 high
  const long boxWidth = 84, boxHeight = 15;
  // The box flips left where it would cross the right edge and above where it would cross the
  // bottom. At (width - 20, height - 10) it flips both ways, so left = width - 112; at (width -
  // 20, 10) it flips left only.
  struct Case {
    POINT point;
    long left, top;
  } cases[] = {
      {{10, 10}, 10 + kOffsetX, 10 + kOffsetY},  // below right
      {{width - 20, height - 10},
       width - 20 - kOffsetX - boxWidth,  // above left
       height - 10 - kOffsetY - boxHeight},
      {{width - 20, 10}, width - 20 - kOffsetX - boxWidth, 10 + kOffsetY},  // left only
  };
  ZnToolTip* tip = dialog->GetToolTip();
  for (const Case& c : cases) {
    tip->SetText(text.c_str());
    tip->ShowAt(c.point);
    RECT box = tip->GetBox();
    EXPECT_EQ(box.left, c.left) << c.point.x << "," << c.point.y;
    EXPECT_EQ(box.top, c.top) << c.point.x << "," << c.point.y;
    EXPECT_EQ(box.right - box.left, boxWidth);
    EXPECT_EQ(box.bottom - box.top, boxHeight);
    EXPECT_TRUE(tip->IsVisible());
  }
  // A box wider than the dialog on either side is clamped to its right edge.
  std::string wide(80, 'w');
  tip->SetText(wide.c_str());
  tip->ShowAt(POINT{30, 10});
  long wideWidth = 82 * 6;
  // The 4 counts toward the space the box needs. A dialog 300 wide gives max(300 - 504, -8) + 8 =
  // 0, so the box starts at the client's left edge.
  EXPECT_EQ(tip->GetBox().left,
            std::max(width - (kOffsetX + wideWidth + 4), -long(kOffsetX)) + kOffsetX);
}

TEST_F(ToolTipTest, SameTextAtTheSamePointIsNotRedrawn) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  ZnToolTip* tip = dialog->GetToolTip();
  WindowHandle popup = tip->GetPopupWindow();
  tip->SetText("Use defaults");
  tip->ShowAt(POINT{40, 30});
  // The backend counts paint passes per window; the first show must draw.
  int drawn = backend_->drawn[popup];
  EXPECT_GT(drawn, 0);
  std::string digest = tip->GetDigest();
  // The digest is the MD5 of a newline followed by the text.
  EXPECT_EQ(digest, Md5Hex("\nUse defaults"));

  // Same text at the same point: the draw count stays the same, yet the popup stays visible.
  tip->ShowAt(POINT{40, 30});
  EXPECT_EQ(backend_->drawn[popup], drawn);
  EXPECT_TRUE(IsWindowVisible(popup));

  tip->SetText("Use lower power integrated card");
  tip->ShowAt(POINT{40, 30});
  EXPECT_GT(backend_->drawn[popup], drawn);
  EXPECT_NE(tip->GetDigest(), digest);
  // Each text is logged once; the repeated show added no line.
  EXPECT_EQ(TranscriptLinesStartingWith("tooltip "),
            (std::vector<std::string>{"tooltip text=\"Use defaults\"",
                                      "tooltip text=\"Use lower power integrated card\""}));

  // Moving the pointer hides the box; staying keeps it.
  tip->HideIfMoved(POINT{40, 30});
  EXPECT_TRUE(tip->IsVisible());
  // A one-pixel move is enough to hide the box and its window.
  tip->HideIfMoved(POINT{41, 30});
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_FALSE(IsWindowVisible(popup));
}

TEST_F(ToolTipTest, LongTextIsCutAndDisabledDialogShowsNothing) {
  std::unique_ptr<PopDialog> dialog(BuildChooser());
  dialog->Show(SW_SHOWNORMAL, false);
  ZnToolTip* tip = dialog->GetToolTip();
  // 300 characters are cut to 259, so the box is (259 + 2) x 6 = 1566 wide.
  tip->SetText(std::string(300, 'z').c_str());
  tip->ShowAt(POINT{10, 10});
  EXPECT_EQ(tip->GetBox().right - tip->GetBox().left, (259 + 2) * 6);
  tip->Hide();
  // Once the dialog is disabled, ShowAt shows nothing: neither the box nor its window.
  EnableWindow(dialog->m_hWnd, false);
  tip->SetText("Other");
  tip->ShowAt(POINT{12, 12});
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_FALSE(IsWindowVisible(tip->GetPopupWindow()));
}

}  // namespace
}  // namespace dialog_test
