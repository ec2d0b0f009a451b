#include <gtest/gtest.h>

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

TEST(ZnSetLongExAssist, LookupsMergeTheRuns) {
  ZnSetLongEx set;
  for (int32_t v = 1000; v > 0; --v) set.Add(v * 7);
  EXPECT_GT(set.GetAssist().RunCount(), 1);
  for (int32_t v = 1; v <= 1000; ++v) ASSERT_EQ(set.Find(v * 7), 1001 - v);
  EXPECT_EQ(set.GetAssist().RunCount(), 1);
}

}  // namespace

namespace {

// Many blocks and several runs: every value is found, before and after the
// runs merge, and values between them are not.
TEST(ZnSetLongEx, LargeSetFindsEveryValueAndNothingElse) {
  std::mt19937 random(5);
  ZnSetLongEx set;
  std::vector<int32_t> values;
  while (values.size() < 20000) {
    int32_t v = int32_t(random() | 1);  // odd: even neighbours are absent
    if (set.Add(v) == int(values.size()) + 1) values.push_back(v);
  }
  EXPECT_GT(set.GetAssist().RunCount(), 1);
  for (std::size_t k = 0; k < values.size(); ++k) {
    ASSERT_EQ(set.Find(values[k]), int(k) + 1) << k;
    ASSERT_EQ(set.Find(values[k] + 1), 0) << k;
  }
  EXPECT_EQ(set.GetAssist().RunCount(), 1);
  EXPECT_EQ(set.Find(INT32_MIN), 0);
  EXPECT_EQ(set.Find(INT32_MAX - 1), 0);
}

}  // namespace
