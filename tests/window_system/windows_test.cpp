// Windows, focus, activation, ownership, z-order and the order of a click.
#include <algorithm>
#include <set>

#include "headless_fixture.h"
#include "platform/painting.h"
#include "platform/window_tree_check.h"

namespace window_system_test {
namespace {

using Windows = HeadlessTest;

TEST_F(Windows, DestructionTakesOwnedWindowsAndChildrenInOrderAndLeavesStaleHandles) {
  WindowHandle owner = TopWindow("owner", 0, 0, 300, 200);
  WindowHandle child =
      CreateWindowExA(0, LoggingClass(), "child", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, owner, 5);
  WindowHandle owned = TopWindow("owned", 0, 0, 100, 100, owner);
  ASSERT_TRUE(owner && child && owned);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<WindowHandle> destroyOrder, ncDestroyOrder;
  for (const Logged& l : LoggedOf(WM_DESTROY)) destroyOrder.push_back(l.window);
  for (const Logged& l : LoggedOf(WM_NCDESTROY)) ncDestroyOrder.push_back(l.window);
  EXPECT_EQ(destroyOrder, (std::vector<WindowHandle>{owned, owner, child}));
  EXPECT_EQ(ncDestroyOrder, (std::vector<WindowHandle>{owned, child, owner}));
  for (WindowHandle w : {owner, child, owned}) {
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
  // A later window never gets an old handle.
  WindowHandle later = TopWindow("later", 0, 0, 10, 10);
  EXPECT_TRUE(later != owner && later != child && later != owned);
}

TEST_F(Windows, PostedMessagesOfADestroyedWindowAreDiscarded) {
  WindowHandle w = TopWindow("w", 0, 0, 100, 100);
  PostMessageA(w, WM_CLOSE, 0, 0);
  DestroyWindow(w);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, ActivationFollowsShowingFocusAndHidingWithOwnerAndLastActivePopup) {
  WindowHandle owner = TopWindow("owner", 0, 0, 400, 300);
  WindowHandle button =
      CreateWindowExA(0, kButtonClass, "OK", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, owner, 1);
  ShowWindow(owner, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);  // activation focuses the window itself
  WindowHandle popup = TopWindow("popup", 50, 50, 100, 100, owner);
  ShowWindow(popup, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(GetLastActivePopup(owner), popup);
  EXPECT_EQ(GetParent(popup), owner);  // a popup's parent is its owner
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  // The owner's deactivation came before the popup's activation.
  auto activations = LoggedOf(WM_ACTIVATE);
  ASSERT_GE(activations.size(), 2u);
  EXPECT_EQ(activations[activations.size() - 2].window, owner);
  EXPECT_EQ(LOWORD(activations[activations.size() - 2].wParam), unsigned(WA_INACTIVE));
  EXPECT_EQ(activations.back().window, popup);
  // Focusing a control of the owner activates the owner.
  EXPECT_EQ(SetFocus(button), popup);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  // A disabled control cannot take the focus.
  ShowWindow(popup, SW_SHOW);
  EnableWindow(button, false);
  EXPECT_EQ(SetFocus(button), nullptr);
  EXPECT_EQ(GetActiveWindow(), popup);
  // Hiding the active popup hands activation back to its owner.
  ShowWindow(popup, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owner);
  // Re-activating the owner makes it its own last active popup.
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  DestroyWindow(popup);
  EXPECT_EQ(GetLastActivePopup(owner), owner);
}

TEST_F(Windows, OwnerChainsRecordTheLastActivePopupAndParentsLeadUpThem) {
  // The walk a message's owner choice makes: last active popup, then parents.
  WindowHandle owner = TopWindow("owner", 0, 0, 400, 300);
  ShowWindow(owner, SW_SHOW);
  WindowHandle dialog = TopWindow("dialog", 0, 0, 200, 100, owner);
  ShowWindow(dialog, SW_SHOW);
  WindowHandle tip =
      CreateWindowExA(0, LoggingClass(), "", WS_POPUP | WS_CAPTION, 0, 0, 20, 20, dialog, 0);
  ShowWindow(tip, SW_SHOW);
  EXPECT_EQ(GetLastActivePopup(owner), tip);  // recorded on the root of the owner chain
  EXPECT_EQ(GetAncestor(tip, GA_ROOTOWNER), owner);
  SetWindowPos(tip, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(GetActiveWindow(), dialog);  // activation went to the popup's owner
  EXPECT_EQ(GetLastActivePopup(owner), dialog);
  EXPECT_EQ(GetParent(tip), dialog);
  EXPECT_TRUE(IsWindowVisible(GetParent(tip)));
  EXPECT_EQ(GetParent(dialog), owner);
}

TEST_F(Windows, AResizableFrameKeepsTheMinimumTrackingSizeItsWindowAsksFor) {
  WNDCLASSA c;
  c.lpszClassName = "ZnMinimum";
  c.lpfnWndProc = [](WindowHandle w, unsigned m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{150, 120};
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  };
  RegisterClassA(c);
  WindowHandle w = CreateWindowExA(0, "ZnMinimum", "r", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0,
                                   300, 200, nullptr, 0);
  MoveWindow(w, 0, 0, 50, 50, true);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(r.bottom - r.top, 120);
  // A fixed frame is sized as asked.
  WindowHandle fixed = TopWindow("fixed", 0, 0, 300, 200);
  MoveWindow(fixed, 0, 0, 50, 50, true);
  GetWindowRect(fixed, &r);
  EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(Windows, DestroyingTheActivePopupActivatesItsOwner) {
  WindowHandle owner = TopWindow("owner", 0, 0, 400, 300);
  ShowWindow(owner, SW_SHOW);
  WindowHandle popup = TopWindow("popup", 50, 50, 100, 100, owner);
  ShowWindow(popup, SW_SHOW);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetLastActivePopup(owner), owner);  // a stale popup is never returned
}

TEST_F(Windows, ZOrderKeepsOwnedAboveOwnerAndPlacesBelowWithoutActivating) {
  WindowHandle a = TopWindow("a", 0, 0, 100, 100);
  WindowHandle b = TopWindow("b", 0, 0, 100, 100);
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  WindowHandle tip = CreateWindowExA(0, LoggingClass(), "", WS_POPUP, 0, 0, 20, 20, a, 0);
  SetWindowPos(tip, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), b);
  // Put `a` directly below the tooltip, without activating either.
  ASSERT_TRUE(SetWindowPos(a, tip, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(GetWindow(tip, GW_HWNDNEXT), a);
  EXPECT_EQ(GetActiveWindow(), b);
  // Activating `a` brings its owned tooltip above it.
  SetActiveWindow(a);
  std::vector<WindowHandle> order;
  EnumWindows(
      [](WindowHandle w, LPARAM data) {
        reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(w);
        return true;
      },
      reinterpret_cast<LPARAM>(&order));
  auto at = [&](WindowHandle w) {
    return std::find(order.begin(), order.end(), w) - order.begin();
  };
  EXPECT_LT(at(tip), at(a));
  EXPECT_LT(at(a), at(b));
}

// The tree's rules hold through creation, showing, activation, topmost
// changes and destruction (window_system.cpp states them).
TEST_F(Windows, TheWindowTreeKeepsItsRulesThroughItsChanges) {
  std::string why;
  auto check = [&](const char* step) {
    EXPECT_TRUE(WindowTreeIsConsistent(&why)) << step << ": " << why;
  };
  WindowHandle a = TopWindow("a", 0, 0, 100, 100);
  WindowHandle b = TopWindow("b", 0, 0, 100, 100);
  WindowHandle owned = TopWindow("owned", 0, 0, 50, 50, a);
  WindowHandle child =
      CreateWindowExA(0, LoggingClass(), "child", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, owned, 7);
  check("created");
  ShowWindow(a, SW_SHOW);
  ShowWindow(owned, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  check("shown");
  SetActiveWindow(a);
  check("owner activated");
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  check("made topmost");
  WindowHandle tip = CreateWindowExA(0, LoggingClass(), "", WS_POPUP, 0, 0, 20, 20, b, 0);
  check("owned by a topmost window");
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  check("topmost no more");
  DestroyWindow(child);
  check("child destroyed");
  DestroyWindow(a);
  check("owner destroyed");
  EXPECT_FALSE(IsWindow(owned));
  DestroyWindow(tip);
  DestroyWindow(b);
  check("all destroyed");
}

TEST_F(Windows, WindowFromPointFindsTheDeepestEnabledVisibleWindow) {
  WindowHandle top = TopWindow("top", 100, 100, 300, 200);
  ShowWindow(top, SW_SHOW);
  WindowHandle button =
      CreateWindowExA(0, kButtonClass, "B", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top, 3);
  POINT p{20, 20};
  ClientToScreen(top, &p);
  EXPECT_EQ(WindowFromPoint(p), button);
  EnableWindow(button, false);
  EXPECT_EQ(WindowFromPoint(p), top);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  // Client coordinates sit inside the frame and caption.
  RECT window, client;
  GetWindowRect(top, &window);
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  EXPECT_EQ(origin.x, window.left + GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(origin.y,
            window.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(Windows, AClickGoesDownAndUpToTheButtonThenNotifiesTheParent) {
  UseScript("click OK\n");
  WindowHandle dialog = TopWindow("d", 100, 100, 300, 200);
  WindowHandle button =
      CreateWindowExA(0, kButtonClass, "OK", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog, 42);
  static WNDPROC buttonProcedure = nullptr;
  buttonProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      button, GWLP_WNDPROC,
      reinterpret_cast<LPARAM>(+[](WindowHandle w, unsigned m, WPARAM wp, LPARAM lp) {
        Log().push_back({w, m, wp, lp});
        return CallWindowProcA(buttonProcedure, w, m, wp, lp);
      })));
  ShowWindow(dialog, SW_SHOW);
  Log().clear();
  Step();
  std::vector<std::pair<WindowHandle, unsigned>> seen;
  for (const Logged& l : Log())
    if (l.message == WM_MOUSEMOVE || l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP ||
        l.message == WM_CAPTURECHANGED || l.message == WM_COMMAND)
      seen.emplace_back(l.window, l.message);
  std::vector<std::pair<WindowHandle, unsigned>> expected{{button, WM_MOUSEMOVE},
                                                          {button, WM_LBUTTONDOWN},
                                                          {button, WM_LBUTTONUP},
                                                          {button, WM_CAPTURECHANGED},
                                                          {dialog, WM_COMMAND}};
  EXPECT_EQ(seen, expected);
  auto commands = LoggedOf(WM_COMMAND, dialog);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(42, BN_CLICKED));
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Windows, ReleasingOutsideTheButtonIsNoClick) {
  WindowHandle dialog = TopWindow("d", 100, 100, 300, 200);
  WindowHandle button =
      CreateWindowExA(0, kButtonClass, "OK", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog, 42);
  ShowWindow(dialog, SW_SHOW);
  RECT r;
  GetWindowRect(button, &r);
  InjectMouse(WM_LBUTTONDOWN, POINT{r.left + 1, r.top + 1});
  InjectMouse(WM_LBUTTONUP, POINT{r.right + 30, r.bottom + 30});  // captured: still the button's
  Drain();
  EXPECT_TRUE(LoggedOf(WM_COMMAND, dialog).empty());
}

TEST_F(Windows, ShowingHidingAndMinimisingSendTheirMessages) {
  WindowHandle w = TopWindow("w", 0, 0, 200, 100, nullptr, WS_MINIMIZEBOX);
  struct Case {
    int command;
    unsigned message;
    WPARAM wParam;
  } cases[] = {
      {SW_SHOW, WM_SHOWWINDOW, 1},
      {SW_MINIMIZE, WM_SIZE, SIZE_MINIMIZED},
      {SW_RESTORE, WM_SIZE, SIZE_RESTORED},
      {SW_HIDE, WM_SHOWWINDOW, 0},
  };
  for (const Case& c : cases) {
    Log().clear();
    ShowWindow(w, c.command);
    auto seen = LoggedOf(c.message, w);
    ASSERT_EQ(seen.size(), 1u) << "show command " << c.command;
    EXPECT_EQ(seen[0].wParam, c.wParam) << "show command " << c.command;
  }
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(ShowWindow(w, SW_HIDE));  // was already hidden
}

TEST_F(Windows, SendIsSynchronousAndReentrantAndPostWaitsForTheLoop) {
  static WindowHandle target = nullptr;
  static std::vector<int> trace;
  trace.clear();
  WNDCLASSA c;
  c.lpszClassName = "ZnReentrant";
  c.lpfnWndProc = [](WindowHandle w, unsigned m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) {
      trace.push_back(int(wp));
      if (wp < 3) SendMessageA(target, WM_USER, wp + 1, 0);
      trace.push_back(-int(wp));
      return LRESULT(wp * 10);
    }
    return DefWindowProcA(w, m, wp, lp);
  };
  RegisterClassA(c);
  target = CreateWindowExA(0, "ZnReentrant", "", WS_POPUP, 0, 0, 1, 1, nullptr, 0);
  PostMessageA(target, WM_USER, 7, 0);
  EXPECT_EQ(SendMessageA(target, WM_USER, 1, 0), 10);
  EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, -3, -2, -1}));
  Drain();
  EXPECT_EQ(trace.back(), -7);
  PostQuitMessage(4);
  MSG m;
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 4u);
}

TEST_F(Windows, TranslateTurnsKeysIntoCharactersAndAltF4ClosesTheWindow) {
  UseScript("key Shift+A\nkey Alt+F4\n");
  WindowHandle w = TopWindow("w", 0, 0, 100, 100);
  ShowWindow(w, SW_SHOW);
  Step();
  auto chars = LoggedOf(WM_CHAR, w);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, WPARAM('A'));
  Step();
  EXPECT_EQ(LoggedOf(WM_CLOSE, w).size(), 1u);
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace window_system_test
