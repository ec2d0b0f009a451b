// Deterministic fonts and metrics of the headless backend.
#include "platform/painting.h"

#include <cstring>

#include "headless_fixture.h"
#include "platform/framework/cfont.h"
#include "platform/framework/controls.h"
#include "platform/resources.h"

namespace window_system_test {
namespace {

using Painting = HeadlessTest;

LOGFONTA Face(const char* name, long height, unsigned char pitch) {
  LOGFONTA f;
  f.lfHeight = height;
  f.lfWeight = FW_NORMAL;
  f.lfPitchAndFamily = pitch;
  std::strcpy(f.lfFaceName, name);
  return f;
}

TEST_F(Painting, FontMetricsAndTextExtentsFollowTheDocumentedRule) {
  struct Case {
    LOGFONTA font;
    long height, average, maximum;
  } cases[] = {
      {Face("MS Shell Dlg", -12, VARIABLE_PITCH | FF_SWISS), 12, 6, 12},
      {Face("Arial", 16, FIXED_PITCH | FF_SWISS), 16, 8, 8},
      {Face("Lucida Console", 9, FIXED_PITCH | FF_SWISS), 9, 5, 5},
  };
  HDC dc = GetDC(nullptr);
  for (const Case& c : cases) {
    HFONT font = CreateFontIndirectA(&c.font);
    SelectObject(dc, font);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.height) << c.font.lfFaceName;
    EXPECT_EQ(tm.tmAveCharWidth, c.average) << c.font.lfFaceName;
    EXPECT_EQ(tm.tmMaxCharWidth, c.maximum) << c.font.lfFaceName;
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Caf\xC3\xA9 x", 6, &extent));  // five characters
    EXPECT_EQ(extent.cx, 5 * c.average);
    EXPECT_EQ(extent.cy, c.height);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  ReleaseDC(nullptr, dc);
}

TEST_F(Painting, TheMessageFontAndMetricsScaleWithTheDotsPerInch) {
  UseScript("", 144);
  NONCLIENTMETRICSA metrics;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(metrics.lfMessageFont.lfHeight, -18);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 35);  // 23 at 96 dots per inch
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 6);
  EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 48);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 144);
  ReleaseDC(nullptr, dc);
}

TEST_F(Painting, ScreenMonitorsAndWorkArea) {
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  MONITORINFO info;
  HMONITOR m = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(GetMonitorInfoA(m, &info));
  EXPECT_EQ(info.rcWork.bottom, 1040);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  RECT off{3000, 0, 3100, 100};
  EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(std::uintptr_t(0x900)), &info));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
}

TEST_F(Painting, ASecondMonitorExtendsTheVirtualScreenUntilItGoes) {
  backend_->SetMonitors({MonitorLayout{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}},
                         MonitorLayout{RECT{-1280, 0, 0, 1024}, RECT{-1280, 0, 0, 1024}}});
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  POINT left{-100, 100};
  HMONITOR second = MonitorFromPoint(left, MONITOR_DEFAULTTONULL);
  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfoA(second, &info));
  EXPECT_EQ(info.dwFlags, 0u);
  backend_->SetMonitors({MonitorLayout{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}});
  EXPECT_EQ(MonitorFromPoint(left, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920);
}

TEST_F(Painting, ATooltipControlReportsTheSystemStatusFont) {
  WindowHandle owner = TopWindow("owner", 0, 0, 100, 100);
  framework::CWnd ownerWnd;
  ownerWnd.Attach(owner);
  framework::CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&ownerWnd));
  framework::CFont* font = tip.GetFont();
  ASSERT_NE(font, nullptr);
  LOGFONTA description;
  ASSERT_TRUE(font->GetLogFont(&description));
  NONCLIENTMETRICSA metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  EXPECT_EQ(description.lfHeight, metrics.lfStatusFont.lfHeight);
  EXPECT_STREQ(description.lfFaceName, metrics.lfStatusFont.lfFaceName);
  tip.DestroyWindow();
  ownerWnd.Detach();
}

TEST_F(Painting, PaintingHappensOnceAndDrawnTextOfACaptionlessPopupIsATooltip) {
  WindowHandle owner = TopWindow("owner", 0, 0, 300, 200);
  WindowHandle popup = CreateWindowExA(0, LoggingClass(), "", WS_POPUP, 10, 10, 120, 40, owner, 0);
  HDC dc = GetDC(popup);
  RECT all{0, 0, 120, 40};
  FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  TextOutA(dc, 3, 2, "Use defaults", 12);
  ReleaseDC(popup, dc);
  EXPECT_TRUE(Transcript().empty());  // hidden: nothing shown yet
  SetWindowPos(popup, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Drain();
  EXPECT_EQ(LoggedOf(WM_PAINT, popup).size(), 1u);
  // Painting the same text again shows nothing new.
  dc = GetDC(popup);
  FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
  TextOutA(dc, 3, 2, "Use defaults", 12);
  ReleaseDC(popup, dc);
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"tooltip text=\"Use defaults\""}));
}

// The transcript reports what is on screen: texts painted over, drawn over
// at their place or cut off by a shrinking window are forgotten.
TEST_F(Painting, TextsPaintedOverOrCutOffAreForgotten) {
  WindowHandle owner = TopWindow("owner", 0, 0, 400, 300);
  WindowHandle popup = CreateWindowExA(0, LoggingClass(), "", WS_POPUP | WS_VISIBLE, 10, 10, 200,
                                       40, owner, 0);
  Drain();
  auto paint = [&](RECT fill, std::vector<std::pair<int, const char*>> lines) {
    HDC dc = GetDC(popup);
    FillRect(dc, &fill, GetSysColorBrush(COLOR_INFOBK));
    for (auto [y, text] : lines) TextOutA(dc, 3, y, text, int(std::strlen(text)));
    ReleaseDC(popup, dc);
  };
  // A long description, then a shorter one painted before the box shrinks.
  paint(RECT{0, 0, 200, 40}, {{2, "Use lower power integrated card"}});
  paint(RECT{0, 0, 80, 16}, {{2, "Use defaults"}});
  // Two lines, then the box shrinks to one: the second line is cut off.
  paint(RECT{0, 0, 200, 40}, {{2, "First line"}, {20, "Second line"}});
  SetWindowPos(popup, nullptr, 0, 0, 200, 16, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  paint(RECT{0, 0, 0, 0}, {});
  // Drawn over at the same place without a fill.
  paint(RECT{0, 0, 0, 0}, {{2, "Replaced"}});
  EXPECT_EQ(Transcript(), (std::vector<std::string>{
                              "tooltip text=\"Use lower power integrated card\"",
                              "tooltip text=\"Use defaults\"",
                              "tooltip text=\"First line\\nSecond line\"",
                              "tooltip text=\"First line\"",
                              "tooltip text=\"Replaced\"",
                          }));
  DestroyWindow(popup);
}

TEST_F(Painting, ThePointerAsksForItsCursorAndAParentMayChooseIt) {
  static WindowHandle grip = nullptr;
  WNDCLASSA c;
  c.lpszClassName = "ZnGripOwner";
  c.lpfnWndProc = [](WindowHandle w, unsigned m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_SETCURSOR && reinterpret_cast<WindowHandle>(wp) == grip) {
      SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
      return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
  };
  RegisterClassA(c);
  WindowHandle owner = CreateWindowExA(0, "ZnGripOwner", "d", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0,
                                       0, 200, 150, nullptr, 0);
  grip = CreateWindowExA(0, kScrollBarClass, "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, 150, 90, 11,
                         11, owner, 9);
  POINT onGrip{155, 95}, onBackground{20, 20};
  ClientToScreen(owner, &onGrip);
  ClientToScreen(owner, &onBackground);
  InjectMouse(WM_MOUSEMOVE, onGrip);
  Drain();
  EXPECT_EQ(StandardCursorId(GetCursor()), IDC_SIZENWSE);
  InjectMouse(WM_MOUSEMOVE, onBackground);
  Drain();
  EXPECT_EQ(StandardCursorId(GetCursor()), IDC_ARROW);
  // No module carries icons on this platform.
  EXPECT_EQ(LoadIconA(nullptr, 129), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

}  // namespace
}  // namespace window_system_test
