#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "containers/zn_list.h"

namespace {

// An object that counts its destructions and has a name.
class Named : public ZnObject {
 public:
  Named(int id, std::string name, int* destroyed)
      : ZnObject(id), name_(std::move(name)), destroyed_(destroyed) {}
  ~Named() override { ++*destroyed_; }
  const char* GetName() const override { return name_.c_str(); }

 private:
  std::string name_;
  int* destroyed_;
};

template <typename List>
class ObjectLists : public ::testing::Test {
 protected:
  // Slots 1..4: ids 11..14, names "Alpha", "Beta", "Gamma", "Delta".
  void SetUp() override {
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 0; i < 4; ++i) list.Add(new Named(11 + i, names[i], &destroyed));
  }
  int destroyed = 0;
  List list;
};
using ListTypes = ::testing::Types<ZnList, StlList, MappedStlList>;
TYPED_TEST_SUITE(ObjectLists, ListTypes);

TYPED_TEST(ObjectLists, FindsByIdNameAndPosition) {
  auto& list = this->list;
  EXPECT_EQ(list.FindById(13), 3);
  EXPECT_EQ(list.FindById(99), 0);
  EXPECT_EQ(list.FindByName("gAMMA"), 3);
  EXPECT_EQ(list.FindByName("Gam"), 0);
  EXPECT_EQ(list.FindByName(nullptr), 0);
  list.Remove(2, true);
  EXPECT_EQ(list.FindByName("beta"), 0);
  EXPECT_EQ(list.GetNth(2)->GetId(), 13);
  EXPECT_EQ(list.GetNth(4), nullptr);
  EXPECT_EQ(list.CountItems(), 3);
  EXPECT_EQ(list.First(), 1);
  list.Swap(1, 4);
  EXPECT_EQ(list.FindByName("alpha"), 4);
  EXPECT_EQ(list.FindByName("delta"), 1);
}

TYPED_TEST(ObjectLists, ExtremeSlotNumbersReadAsNothing) {
  auto& list = this->list;
  for (int slot : {INT32_MAX, INT32_MIN, 5, -1}) {
    EXPECT_EQ(list.Next(slot), 0) << slot;
    EXPECT_EQ(list.Prev(slot), 0) << slot;
    EXPECT_EQ(list.Get(slot), nullptr) << slot;
    list.Remove(slot, true);
    list.Swap(slot, 1);
  }
  EXPECT_EQ(list.CountItems(), 4);
  EXPECT_EQ(this->destroyed, 0);
}

TYPED_TEST(ObjectLists, RemoveDestroysOrDetaches) {
  auto& list = this->list;
  ZnObject* kept = list.Get(1);
  list.Remove(1, false);
  EXPECT_EQ(this->destroyed, 0);
  EXPECT_EQ(kept->GetRefCount(), 0);
  ZnObject* shared = list.Get(2);
  shared->AddRef();  // held elsewhere too
  list.Remove(2, true);
  EXPECT_EQ(this->destroyed, 0);
  shared->Release();
  EXPECT_EQ(this->destroyed, 1);
  list.Remove(4, true);
  EXPECT_EQ(this->destroyed, 2);
  EXPECT_EQ(list.GetCount(), 3);
  // The lowest hole is filled first.
  EXPECT_EQ(list.AddToFreeSlot(kept), 1);
  EXPECT_EQ(list.AddToFreeSlot(new Named(20, "Epsilon", &this->destroyed)), 2);
  EXPECT_EQ(list.FindByName("epsilon"), 2);
  EXPECT_EQ(list.AddToFreeSlot(new Named(21, "Zeta", &this->destroyed)), 4);
  list.Clear();
  EXPECT_EQ(this->destroyed, 6);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.FindByName("zeta"), 0);
}

TEST(ZnList, SlotReuseIndexFindsTheLowestHole) {
  int destroyed = 0;
  ZnList list;
  for (int i = 1; i <= 6; ++i) list.Add(new Named(i, "n", &destroyed));
  list.Remove(5, true);
  list.Remove(2, true);
  list.EnableSlotReuse(true);
  list.Remove(3, true);
  EXPECT_EQ(list.AddToFreeSlot(new Named(7, "n", &destroyed)), 2);
  EXPECT_EQ(list.AddToFreeSlot(new Named(8, "n", &destroyed)), 3);
  EXPECT_EQ(list.AddToFreeSlot(new Named(9, "n", &destroyed)), 5);
  EXPECT_EQ(list.AddToFreeSlot(new Named(10, "n", &destroyed)), 7);
  list.Remove(7, true);
  list.Remove(6, true);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.CountItems(), 5);
  EXPECT_EQ(list.AddToFreeSlot(new Named(11, "n", &destroyed)), 6);
}

TEST(ZnList, DestructorReleasesWhatItHolds) {
  int destroyed = 0;
  {
    ZnList list;
    for (int i = 0; i < 70000; ++i) list.Add(new Named(i, "n", &destroyed));
    EXPECT_EQ(list.GetBlockCount(), 2);
  }
  EXPECT_EQ(destroyed, 70000);
}

}  // namespace
