#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "containers/zn_set_long_ex.h"

namespace {

template <typename Set>
class Sets : public ::testing::Test {
 protected:
  Set set;
};
using SetTypes = ::testing::Types<ZnSetLongEx, StlSetLongEx>;
TYPED_TEST_SUITE(Sets, SetTypes);

TYPED_TEST(Sets, ValuesAreUniqueAndNonZero) {
  auto& set = this->set;
  EXPECT_EQ(set.Add(0), 0);
  EXPECT_EQ(set.Add(42), 1);
  EXPECT_EQ(set.Add(-5), 2);
  EXPECT_EQ(set.Add(42), 1);
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.AddToFreeSlot(-5), 2);
  EXPECT_EQ(set.Find(-5), 2);
  EXPECT_EQ(set.Find(0), 0);
}

// Random changes against a plain map of value -> slot, with values spread
// evenly, clustered, and growing geometrically (interpolation's worst case).
TYPED_TEST(Sets, FindAgreesWithAModel) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> anyValue(INT32_MIN, INT32_MAX);
  auto spread = [&] { return anyValue(random); };
  auto clustered = [&] { return int32_t(random() % 300) - 150; };
  auto geometric = [&] { return int32_t(1) << (random() % 31); };
  for (auto draw : {std::function<int32_t()>(spread), std::function<int32_t()>(clustered),
                    std::function<int32_t()>(geometric)}) {
    auto& set = this->set;
    set.Clear();
    std::unordered_map<int32_t, int> model;
    for (int step = 0; step < 4000; ++step) {
      int32_t v = draw();
      int count = set.GetCount();
      switch (random() % 5) {
        case 0:
        case 1: {
          int slot = set.Add(v);
          if (v == 0) break;
          if (model.count(v)) ASSERT_EQ(slot, model[v]);
          model[v] = slot;
          break;
        }
        case 2: {
          int slot = set.AddToFreeSlot(v);
          if (v != 0) model[v] = slot;
          break;
        }
        case 3: {
          int slot = count ? int(random() % count) + 1 : 0;
          model.erase(set.Get(slot));
          set.Remove(slot);
          break;
        }
        case 4: {
          int i = int(random() % (count + 1)), j = int(random() % (count + 1));
          int32_t a = set.Get(i), b = set.Get(j);
          set.Swap(i, j);
          if (i >= 1 && j >= 1 && i != j) {
            if (a) model[a] = j;
            if (b) model[b] = i;
          }
          break;
        }
      }
      int32_t probe = random() % 2 ? v : draw();
      auto it = model.find(probe);
      ASSERT_EQ(set.Find(probe), it == model.end() || probe == 0 ? 0 : it->second)
          << "step " << step;
    }
    for (auto [value, slot] : model) ASSERT_EQ(set.Find(value), slot);
  }
}

// The assist's order: the set's slot numbers ordered by their values, found
// by position, kept through additions, removals and swaps.
TEST(ZnSetLongExAssist, OrdersTheSlotsByValueWhenAsked) {
  ZnSetLongEx set;
  for (int32_t v = 1000; v > 0; --v) set.Add(v * 7);  // slot 1001 - v holds 7v
  set.Remove(1000);       // 7
  set.Swap(1, 2);         // 7000 to slot 2, 6993 to slot 1
  set.Add(3);             // slot 1000 again: the last slot went
  const ZnSetLongExAssist& assist = set.GetAssist();
  EXPECT_TRUE(assist.IsOrdered());
  ASSERT_EQ(assist.GetCount(), 1000);
  std::vector<int32_t> seen;
  for (int position = 1; position <= assist.GetCount(); ++position) {
    ASSERT_EQ(assist.At(position), assist.SlotAt(position));
    seen.push_back(set.Get(assist.At(position)));
  }
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.front(), 3);
  EXPECT_EQ(seen[1], 14);
  EXPECT_EQ(seen.back(), 7000);
  EXPECT_EQ(assist.SlotAt(assist.Lookup(7000)), 2);
  EXPECT_EQ(assist.SlotAt(assist.Lookup(6993)), 1);
  EXPECT_EQ(assist.SlotAt(assist.Lookup(3)), 1000);
  EXPECT_EQ(assist.Lookup(7), 0);
  EXPECT_EQ(assist.Lookup(8), 0);
}

}  // namespace

namespace {

// Many blocks: every value is found, before and after the order is built,
// and values between them are not, by the set and by the assist's search.
TEST(ZnSetLongEx, LargeSetFindsEveryValueAndNothingElse) {
  std::mt19937 random(5);
  ZnSetLongEx set;
  std::vector<int32_t> values;
  while (values.size() < 20000) {
    int32_t v = int32_t(random() | 1);  // odd: even neighbours are absent
    if (set.Add(v) == int(values.size()) + 1) values.push_back(v);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      ASSERT_EQ(set.Find(values[k]), int(k) + 1) << k;
      ASSERT_EQ(set.Find(values[k] + 1), 0) << k;
    }
    const ZnSetLongExAssist& assist = set.GetAssist();  // ordered from here on
    for (std::size_t k = 0; k < values.size(); k += 7) {
      ASSERT_EQ(assist.SlotAt(assist.Lookup(values[k])), int(k) + 1) << k;
      ASSERT_EQ(assist.Lookup(values[k] + 1), 0) << k;
    }
  }
  EXPECT_EQ(set.Find(INT32_MIN), 0);
  EXPECT_EQ(set.Find(INT32_MAX - 1), 0);
}

// Removal under churn keeps the set and its order consistent and bounded.
TEST(ZnSetLongEx, ChurnOfAddsAndRemovalsStaysConsistent) {
  ZnSetLongEx set;
  std::mt19937 random(9);
  std::unordered_map<int32_t, int> model;
  for (int round = 0; round < 20000; ++round) {
    int32_t v = int32_t(random() % 5000) + 1;
    if (model.count(v)) {
      set.Remove(model[v]);
      model.erase(v);
    } else {
      model[v] = set.AddToFreeSlot(v);
    }
    // The assist's keys, index, runs and samples stay in step with the set,
    // between orderings as well as right after one.
    if (round % 997 == 0) {
      ASSERT_TRUE(set.InvariantsHold()) << "round " << round;
      set.GetAssist();
      ASSERT_TRUE(set.InvariantsHold()) << "round " << round << ", ordered";
    }
  }
  ASSERT_TRUE(set.InvariantsHold());
  for (auto [value, slot] : model) ASSERT_EQ(set.Find(value), slot);
  EXPECT_EQ(set.CountItems(), int(model.size()));
  const ZnSetLongExAssist& assist = set.GetAssist();
  EXPECT_EQ(assist.GetCount(), int(model.size()));
  for (auto [value, slot] : model) ASSERT_EQ(assist.SlotAt(assist.Lookup(value)), slot);
}

// Swaps move values between slots: the index and the ordered runs follow.
TEST(ZnSetLongEx, SwapsKeepTheAssistInStep) {
  ZnSetLongEx set;
  for (int32_t v = 1; v <= 300; ++v) set.Add(v * 7);
  set.GetAssist();  // ordered, so the swaps below go through the runs
  std::mt19937 random(4);
  for (int round = 0; round < 200; ++round) {
    set.Swap(int(random() % 300) + 1, int(random() % 300) + 1);
    if (round % 50 == 0) set.Add(int32_t(100000 + round));  // pending entries among them
    ASSERT_TRUE(set.InvariantsHold()) << "round " << round;
  }
  for (int slot = set.Next(0); slot != 0; slot = set.Next(slot))
    ASSERT_EQ(set.Find(set.Get(slot)), slot);
}

}  // namespace
