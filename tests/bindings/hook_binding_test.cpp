/*
 * Tests HookBinding in three states. When the library is absent, lacks an export, or was torn
 * down, dispatch answers 1 and registration fails. With the real library, hooks are called for
 * their event, in registration order. A hook registered for event 0 also runs for event 10. The
 * dispatch result is 0 as soon as one hook returns 0. Recorder instances append to the global
 * calls vector, so the tests can compare the exact order and arguments of calls, and the fixture
 * unregisters whatever a test left behind.
 */
#include "bindings/hook_binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "binding_test_support.h"

namespace {

using namespace binding_test;

// One observed call: which hook fired and its four arguments. The defaulted equality lets whole
// vectors of calls be compared.
struct Call {
  int hook;
  int32_t a, b, c, d;
  bool operator==(const Call&) const = default;
};
std::vector<Call> calls;

// Id and Result are template arguments, so each instantiation is a distinct plain function pointer
// that a C-style registry can hold. Result is what the hook answers.
template <int Id, int32_t Result>
int32_t Recorder(int32_t a, int32_t b, int32_t c, int32_t d) {
  calls.push_back({Id, a, b, c, d});
  return Result;
}

TEST(HookBindingMissing, WithoutAUsableLibraryTheDispatchReturnsOne) {
  ScratchDir empty;
  struct Case {
    const char* what;
    std::string dir;
  } cases[] = {{"no library", empty.path()}, {"lacking an export", IncompleteLibraries()}};
  for (const auto& c : cases) {
    ScopedSystemDir system(c.dir);
    HookBinding binding;
    for (int32_t attempt = 1; attempt <= 3; ++attempt) {
      EXPECT_EQ(binding.CallRegisteredHooks(10, 0, 0, 0), 1) << c.what;
      // Each failed call tries to load again, so the attempt count goes 1, 2, 3.
      EXPECT_EQ(binding.LoadAttempts(), attempt) << c.what;
    }
    EXPECT_EQ(binding.HookRegister(0, Recorder<1, 1>), 0) << c.what;
    EXPECT_EQ(binding.HookUnRegister(1), 0) << c.what;
    EXPECT_FALSE(binding.IsLoaded()) << c.what;
  }
}

TEST(HookBindingTearDown, AfterTearDownTheDispatchReturnsOneWithoutLoading) {
  ScopedSystemDir system(RealLibraries());
  // false tears down before anything is loaded. true tears down after a successful load.
  for (bool useFirst : {false, true}) {
    HookBinding binding;
    if (useFirst) ASSERT_TRUE(binding.EnsureLoaded());
    binding.TearDown();
    int32_t attempts = binding.LoadAttempts();
    EXPECT_EQ(binding.CallRegisteredHooks(10, 0, 0, 0), 1);
    EXPECT_EQ(binding.HookRegister(0, Recorder<1, 1>), 0);
    // After TearDown, neither call tries to load the library again.
    EXPECT_EQ(binding.LoadAttempts(), attempts);
    EXPECT_TRUE(binding.IsShutDown());
  }
}

class HookRegistry : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    ASSERT_TRUE(binding_.EnsureLoaded());
  }
  void TearDown() override {
    for (int32_t h : handles_) binding_.HookUnRegister(h);
  }
  int32_t Register(int32_t event, ZnHookFunction hook) {
    int32_t h = binding_.HookRegister(event, hook);
    if (h) handles_.push_back(h);
    return h;
  }

  ScopedSystemDir system_{RealLibraries()};
  HookBinding binding_;
  std::vector<int32_t> handles_;
};

TEST_F(HookRegistry, CallsMatchingHooksInRegistrationOrder) {
  EXPECT_EQ(binding_.CallRegisteredHooks(10, 0, 0, 0), 1);  // none registered
  int32_t first = Register(10, Recorder<1, 1>);
  Register(11, Recorder<2, 1>);
  // This hook is for event 0 and answers 5. It still runs for event 10, and its non-zero answer
  // keeps the result at 1.
  Register(0, Recorder<3, 5>);
  Register(10, Recorder<4, 1>);
  EXPECT_GT(first, 0);
  EXPECT_EQ(binding_.CallRegisteredHooks(10, 1, 2, 3), 1);
  // Hook 2 is registered for event 11, so only hooks 1, 3 and 4 run, in the order they were
  // registered.
  EXPECT_EQ(calls, (std::vector<Call>{{1, 10, 1, 2, 3}, {3, 10, 1, 2, 3}, {4, 10, 1, 2, 3}}));

  calls.clear();
  EXPECT_EQ(binding_.HookUnRegister(first), 1);
  EXPECT_EQ(binding_.HookUnRegister(first), 0);  // already gone
  EXPECT_EQ(binding_.CallRegisteredHooks(10, 0, 0, 0), 1);
  EXPECT_EQ(calls, (std::vector<Call>{{3, 10, 0, 0, 0}, {4, 10, 0, 0, 0}}));
}

TEST_F(HookRegistry, OneObjectionMakesTheResultZeroButAllHooksRun) {
  Register(10, Recorder<1, 1>);
  Register(10, Recorder<2, 0>);
  Register(10, Recorder<3, 1>);
  // The second hook answers 0, so the dispatch answers 0, yet all three hooks still ran.
  EXPECT_EQ(binding_.CallRegisteredHooks(10, 0, 0, 0), 0);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(binding_.CallRegisteredHooks(12, 0, 0, 0), 1);  // none for this event
}

TEST_F(HookRegistry, RefusesNullHooksAndUnknownHandles) {
  EXPECT_EQ(binding_.HookRegister(10, nullptr), 0);
  EXPECT_EQ(binding_.HookUnRegister(0), 0);
  EXPECT_EQ(binding_.HookUnRegister(-5), 0);
}

std::atomic<int> concurrentCalls{0};
int32_t CountingHook(int32_t, int32_t, int32_t, int32_t) {
  concurrentCalls.fetch_add(1);
  return 1;
}

TEST_F(HookRegistry, RegistersAndDispatchesFromSeveralThreads) {
  constexpr int kThreads = 4, kRounds = 500;
  std::vector<std::vector<int32_t>> seen(kThreads);
  std::atomic<bool> stop{false};
  std::thread dispatcher([&] {
    while (!stop) binding_.CallRegisteredHooks(10, 0, 0, 0);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        int32_t h = binding_.HookRegister(10, CountingHook);
        seen[t].push_back(h);
        // Odd rounds unregister at once, which leaves 250 of each thread's 500 handles registered.
        if (i % 2) binding_.HookUnRegister(h);
      }
    });
  }
  for (auto& w : workers) w.join();
  stop = true;
  dispatcher.join();

  std::set<int32_t> unique;
  for (const auto& list : seen)
    for (int32_t h : list) {
      EXPECT_GT(h, 0);
      unique.insert(h);
    }
  // 4 threads times 500 rounds gives 2000 handles, and all of them are distinct, including the
  // ones already unregistered.
  EXPECT_EQ(unique.size(), size_t(kThreads * kRounds));  // no handle given twice
  concurrentCalls = 0;
  EXPECT_EQ(binding_.CallRegisteredHooks(10, 0, 0, 0), 1);
  // The hooks still registered are 4 times 250, or 1000, so each runs exactly once.
  EXPECT_EQ(concurrentCalls.load(), kThreads * kRounds / 2);  // the ones still registered
  for (const auto& list : seen)
    for (std::size_t i = 0; i < list.size(); i += 2) handles_.push_back(list[i]);
}

TEST(HookBindingProcessWide, FreeFunctionUsesTheProcessWideBinding) {
  ScopedSystemDir system(RealLibraries());
  EXPECT_EQ(CallRegisteredHooks(10, 0, 0, 0), 1);
  EXPECT_TRUE(HookBinding::Instance().IsLoaded());
}

}  // namespace
