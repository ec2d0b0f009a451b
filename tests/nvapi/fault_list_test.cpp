// The fault list parser: good entries kept, malformed ones skipped alone.
#include "drivers/nvapi/fault_list.h"

#include <gtest/gtest.h>

namespace nvapi::driver {
namespace {

// Each entry reads name=status, with an optional @n. The third case shows that spaces around parts
// are trimmed, that status and count may reach the int32 and uint32 extremes, and that an entry
// without @ gets nthCall 0. The fifth and sixth lists reject every entry: out-of-range numbers, @0
// and @-1, and empty, doubled or stray parts. The last case keeps its one good entry, which has a
// leading +, between two bad ones.
TEST(FaultList, ParsesEntriesAndSkipsMalformedOnes) {
  struct Case {
    const char* text;
    std::vector<std::tuple<std::string, int, unsigned>> expected;
  } cases[] = {
      {"", {}},
      {"NvAPI_Initialize=-6", {{"NvAPI_Initialize", -6, 0}}},
      {"NvAPI_DRS_SetSetting=-1@2", {{"NvAPI_DRS_SetSetting", -1, 2}}},
      {" A = -2147483648 @ 4294967295 ,B=2147483647",
       {{"A", INT32_MIN, 4294967295u}, {"B", INT32_MAX, 0}}},
      {"A=-2147483649,B=2147483648,C=1@4294967296,D=1@0,E=1@-1", {}},
      {"=1,A=,A=@1,A=1@,A=--1,A=1x,A B=1,,,A=1=2", {}},
      {"bad,NvAPI_DRS_SaveSettings=+3,worse", {{"NvAPI_DRS_SaveSettings", 3, 0}}},
  };
  for (const Case& c : cases) {
    auto faults = ParseFaultList(c.text);
    ASSERT_EQ(faults.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < faults.size(); ++i) {
      EXPECT_EQ(faults[i].operation, std::get<0>(c.expected[i])) << c.text;
      EXPECT_EQ(faults[i].status, std::get<1>(c.expected[i])) << c.text;
      EXPECT_EQ(faults[i].nthCall, std::get<2>(c.expected[i])) << c.text;
    }
  }
}

// Op=-1@2 fails only the second Op call, while Other has no count and fails on every call.
// Configuring again with the same text keeps the counts, so the next Op call is the third and
// passes. A different list restarts counting, so -4@1 hits at once, and Other, no longer listed,
// gets no fault.
TEST(FaultList, CountsCallsPerOperationAndRestartsOnANewList) {
  FaultInjector f;
  f.Configure("Op=-1@2,Other=-3");
  EXPECT_FALSE(f.OnCall("Op"));
  EXPECT_EQ(f.OnCall("Op"), -1);
  EXPECT_FALSE(f.OnCall("Op"));
  EXPECT_EQ(f.OnCall("Other"), -3);
  EXPECT_EQ(f.OnCall("Other"), -3);
  f.Configure("Op=-1@2,Other=-3");  // unchanged: counting goes on
  EXPECT_FALSE(f.OnCall("Op"));
  f.Configure("Op=-4@1");
  EXPECT_EQ(f.OnCall("Op"), -4);
  EXPECT_FALSE(f.OnCall("Other"));
}

// The pause list names operations (and call numbers) like the fault list.
TEST(FaultList, PauseListsAreReadAsFaultsWithoutAStatus) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, unsigned>> expected;
  } cases[] = {
      {"", {}},
      {"NvAPI_DRS_SaveSettings", {{"NvAPI_DRS_SaveSettings", 0}}},
      {" A @ 2 ,B", {{"A", 2}, {"B", 0}}},
      {"A=1,B@x,,@3,C@1", {{"C", 1}}},
  };
  // PauseListAsFaultList turns pause text into fault-list text, so the same parser decides what is
  // kept. In the last case A=1 (it has a status), B@x, the empty entry and the nameless @3 are all
  // dropped, which leaves only C@1.
  for (const Case& c : cases) {
    auto pauses = ParseFaultList(PauseListAsFaultList(c.text));
    ASSERT_EQ(pauses.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < pauses.size(); ++i) {
      EXPECT_EQ(pauses[i].operation, c.expected[i].first) << c.text;
      EXPECT_EQ(pauses[i].nthCall, c.expected[i].second) << c.text;
    }
  }
}

}  // namespace
}  // namespace nvapi::driver
