// Thread hooks and timers on the virtual clock.
#include "headless_fixture.h"

namespace window_system_test {
namespace {

using HooksAndTimers = HeadlessTest;

struct HookRecord {
  static inline std::vector<std::string> calls;
  static inline HHOOK first = nullptr;
  static inline HHOOK second = nullptr;
};

TEST_F(HooksAndTimers, KeyboardHooksSeeKeysNewestFirstAndCanSwallowThem) {
  UseScript("key Tab\nkey Space\n");
  HookRecord::calls.clear();
  WindowHandle w = TopWindow("w", 0, 0, 100, 100);
  ShowWindow(w, SW_SHOW);
  // The older hook swallows Tab; the newer one passes everything on.
  HookRecord::first = SetWindowsHookExA(
      WH_KEYBOARD,
      [](int code, WPARAM vk, LPARAM lp) -> LRESULT {
        HookRecord::calls.push_back("first " + std::to_string(vk) +
                                    ((lp & KF_UP_BIT) ? " up" : " down"));
        if (vk == VK_TAB) return 1;
        return CallNextHookEx(HookRecord::first, code, vk, lp);
      },
      nullptr, GetCurrentThreadId());
  HookRecord::second = SetWindowsHookExA(
      WH_KEYBOARD,
      [](int code, WPARAM vk, LPARAM lp) -> LRESULT {
        HookRecord::calls.push_back("second " + std::to_string(vk));
        return CallNextHookEx(HookRecord::second, code, vk, lp);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_TRUE(HookRecord::first && HookRecord::second);
  Step();
  EXPECT_EQ(HookRecord::calls,
            (std::vector<std::string>{"second 9", "first 9 down", "second 9", "first 9 up"}));
  EXPECT_TRUE(LoggedOf(WM_KEYDOWN, w).empty());
  EXPECT_TRUE(UnhookWindowsHookEx(HookRecord::first));
  EXPECT_FALSE(UnhookWindowsHookEx(HookRecord::first));
  Step();
  auto downs = LoggedOf(WM_KEYDOWN, w);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].wParam, WPARAM(VK_SPACE));
  UnhookWindowsHookEx(HookRecord::second);
}

TEST_F(HooksAndTimers, GetMessageHookCanRetargetAMessage) {
  static WindowHandle other = nullptr;
  WindowHandle w = TopWindow("w", 0, 0, 100, 100);
  other = TopWindow("other", 0, 0, 100, 100);
  HHOOK hook = SetWindowsHookExA(
      WH_GETMESSAGE,
      [](int, WPARAM, LPARAM lp) -> LRESULT {
        auto* msg = reinterpret_cast<MSG*>(lp);
        if (msg->message == WM_USER) msg->hwnd = other;
        return 0;
      },
      nullptr, 0);
  PostMessageA(w, WM_USER, 1, 2);
  Drain();
  EXPECT_TRUE(LoggedOf(WM_USER, w).empty());
  EXPECT_EQ(LoggedOf(WM_USER, other).size(), 1u);
  UnhookWindowsHookEx(hook);
}

TEST_F(HooksAndTimers, AWheelGoesToTheFocusWithTheScreenPointAndAHookMayRetargetIt) {
  static WindowHandle under = nullptr;
  WindowHandle w = TopWindow("w", 0, 0, 300, 200);
  ShowWindow(w, SW_SHOW);
  under = CreateWindowExA(0, LoggingClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, w, 1);
  HHOOK hook = SetWindowsHookExA(
      WH_GETMESSAGE,
      [](int, WPARAM, LPARAM lp) -> LRESULT {
        auto* msg = reinterpret_cast<MSG*>(lp);
        if (msg->message == WM_MOUSEWHEEL && WindowFromPoint(msg->pt) == under) msg->hwnd = under;
        return 0;
      },
      nullptr, 0);
  POINT p{20, 20};
  ClientToScreen(w, &p);
  InjectWheel(p, -WHEEL_DELTA);
  Drain();
  auto wheels = LoggedOf(WM_MOUSEWHEEL, under);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(short(HIWORD(wheels[0].wParam)), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), p.x);
  // The child did not want it, so it went on to its parent.
  EXPECT_EQ(LoggedOf(WM_MOUSEWHEEL, w).size(), 1u);
  UnhookWindowsHookEx(hook);
}

TEST_F(HooksAndTimers, MessageFilterHooksCanSwallowMessagesOfAModalLoop) {
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        return code == MSGF_DIALOGBOX && reinterpret_cast<MSG*>(lp)->message == WM_RBUTTONDOWN;
      },
      nullptr, 0);
  MSG m;
  m.message = WM_RBUTTONDOWN;
  EXPECT_TRUE(CallMsgFilterA(&m, MSGF_DIALOGBOX));
  m.message = WM_LBUTTONDOWN;
  EXPECT_FALSE(CallMsgFilterA(&m, MSGF_DIALOGBOX));
  UnhookWindowsHookEx(hook);
  m.message = WM_RBUTTONDOWN;
  EXPECT_FALSE(CallMsgFilterA(&m, MSGF_DIALOGBOX));
  // Hooks of another thread are refused.
  EXPECT_EQ(SetWindowsHookExA(
                WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                GetCurrentThreadId() + 1),
            nullptr);
}

TEST_F(HooksAndTimers, TimersFireOnTheVirtualClockAndTheSameIdReplacesTheTimer) {
  WindowHandle w = TopWindow("hidden", 0, 0, 100, 100);  // hidden: no person is asked
  std::uint64_t start = GetTickCount64();
  ASSERT_EQ(SetTimer(w, 7, 500, nullptr), 1u);
  ASSERT_EQ(SetTimer(w, 7, 120, nullptr), 1u);  // replaces the 500 ms one
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(GetTickCount64() - start, 120u);
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(GetTickCount64() - start, 240u);
  EXPECT_TRUE(KillTimer(w, 7));
  EXPECT_FALSE(KillTimer(w, 7));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(HooksAndTimers, ATimerProcedureRunsFromDispatchAndSleepAdvancesTheClock) {
  static std::vector<std::uintptr_t> fired;
  fired.clear();
  std::uintptr_t id = SetTimer(
      nullptr, 0, 300,
      [](WindowHandle, unsigned, std::uintptr_t id, unsigned long) { fired.push_back(id); });
  ASSERT_NE(id, 0u);
  std::uint64_t start = GetTickCount64();
  Sleep(299);
  EXPECT_EQ(GetTickCount64() - start, 299u);
  Drain();
  EXPECT_TRUE(fired.empty());
  Sleep(1);
  Drain();
  EXPECT_EQ(fired, (std::vector<std::uintptr_t>{id}));
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(HooksAndTimers, DestroyingAWindowStopsItsTimers) {
  WindowHandle w = TopWindow("hidden", 0, 0, 100, 100);
  SetTimer(w, 1, 50, nullptr);
  DestroyWindow(w);
  Sleep(100);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace window_system_test
