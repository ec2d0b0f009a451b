/*
 * Checks the lists of ZnObject pointers: ZnList, StlList and MappedStlList. Typed tests run the
 * same finds by id, name and position, the handling of extreme slot numbers, and removal that
 * destroys or detaches on all three types. ZnList-only tests then cover its slot-reuse index, two
 * inline slots that move to a heap block when a third object comes, a step-by-step comparison
 * against StlList, and release of every object when the list is destroyed. Destructions are
 * counted through an int that each Named object increments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "containers/zn_list.h"

namespace {

// An object that counts its destructions and has a name.
class Named : public ZnObject {
 public:
  Named(int id, std::string name, int* destroyed)
      : ZnObject(id), name_(std::move(name)), destroyed_(destroyed) {}
  // Counts each destruction in the caller's counter, so tests can tell destroyed objects from
  // detached ones.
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
    // The list takes the new objects; the fixture deletes none itself.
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
  // Name lookup ignores case but needs the whole name: "Gam" finds nothing.
  EXPECT_EQ(list.FindByName("gAMMA"), 3);
  EXPECT_EQ(list.FindByName("Gam"), 0);
  EXPECT_EQ(list.FindByName(nullptr), 0);
  list.Remove(2, true);
  EXPECT_EQ(list.FindByName("beta"), 0);
  // GetNth counts filled slots only: with slot 2 removed, the 2nd item is in slot 3 (id 13) and
  // there is no 4th.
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
  // Remove(slot, true) on these slots must destroy nothing.
  EXPECT_EQ(this->destroyed, 0);
}

TYPED_TEST(ObjectLists, RemoveDestroysOrDetaches) {
  auto& list = this->list;
  ZnObject* kept = list.Get(1);
  // Detaching with false leaves the object alive. The test expects its reference count to be 0
  // afterwards and later adds it back.
  list.Remove(1, false);
  EXPECT_EQ(this->destroyed, 0);
  EXPECT_EQ(kept->GetRefCount(), 0);
  ZnObject* shared = list.Get(2);
  shared->AddRef();  // held elsewhere too
  // The extra reference keeps the object alive past Remove. It is destroyed only when Release
  // drops that reference.
  list.Remove(2, true);
  EXPECT_EQ(this->destroyed, 0);
  shared->Release();
  EXPECT_EQ(this->destroyed, 1);
  // Slot 4 is last, so the count falls to 3 and slots 1 and 2 stay as holes.
  list.Remove(4, true);
  EXPECT_EQ(this->destroyed, 2);
  EXPECT_EQ(list.GetCount(), 3);
  // The lowest hole is filled first.
  EXPECT_EQ(list.AddToFreeSlot(kept), 1);
  EXPECT_EQ(list.AddToFreeSlot(new Named(20, "Epsilon", &this->destroyed)), 2);
  EXPECT_EQ(list.FindByName("epsilon"), 2);
  // No hole is left below the count of 3, so Zeta is appended at slot 4.
  EXPECT_EQ(list.AddToFreeSlot(new Named(21, "Zeta", &this->destroyed)), 4);
  list.Clear();
  // Beta and Delta were destroyed earlier; Clear destroys the four held (Alpha, Epsilon, Gamma,
  // Zeta), giving 6.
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
  // Holes 5 and 2 existed before reuse was enabled and hole 3 comes after, so the index must see
  // both kinds.
  list.EnableSlotReuse(true);
  list.Remove(3, true);
  EXPECT_EQ(list.AddToFreeSlot(new Named(7, "n", &destroyed)), 2);
  EXPECT_EQ(list.AddToFreeSlot(new Named(8, "n", &destroyed)), 3);
  EXPECT_EQ(list.AddToFreeSlot(new Named(9, "n", &destroyed)), 5);
  // Slots 2, 3 and 5 are filled lowest first, then the object is appended at 7.
  EXPECT_EQ(list.AddToFreeSlot(new Named(10, "n", &destroyed)), 7);
  list.Remove(7, true);
  list.Remove(6, true);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.CountItems(), 5);
  // After 7 and 6 are removed the count is 5 with no holes, so the next object goes to slot 6.
  EXPECT_EQ(list.AddToFreeSlot(new Named(11, "n", &destroyed)), 6);
}

// The first slots live in the list object until a third is needed: every
// change across that border must read back as in a contiguous list.
TEST(ZnList, ShortListsReadAsAContiguousList) {
  enum Op { kAdd, kAddToFree, kRemove, kRemoveDetach, kSwap, kClear };
  struct Step {
    Op op;
    int i = 0, j = 0;
  };
  const std::vector<std::vector<Step>> cases = {
      {{kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kRemove, 1}, {kAddToFree}, {kAdd}, {kSwap, 1, 3}},
      {{kAdd}, {kAdd}, {kRemove, 2}, {kRemove, 1}, {kAdd}, {kAdd}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kAdd}, {kRemove, 3}, {kRemove, 2}, {kAddToFree}, {kAdd}, {kAdd}},
      {{kAdd}, {kAdd}, {kClear}, {kAdd}, {kAdd}, {kAdd}, {kRemoveDetach, 2}, {kAddToFree}},
      {{kAdd}, {kAdd}, {kAdd}, {kClear}, {kAdd}, {kSwap, 1, 2}, {kAdd}, {kSwap, 2, 1}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    int destroyed = 0, made = 0;
    std::vector<Named*> detached;
    ZnList list;
    StlList reference;
    for (const Step& step : cases[c]) {
      switch (step.op) {
        case kAdd:
        case kAddToFree: {
          // Twin objects with the same id go into the list under test and into the reference, so
          // slots can be compared by id.
          auto* a = new Named(++made, "n", &destroyed);
          auto* b = new Named(made, "n", &destroyed);
          int slot = step.op == kAdd ? list.Add(a) : list.AddToFreeSlot(a);
          EXPECT_EQ(slot, step.op == kAdd ? reference.Add(b) : reference.AddToFreeSlot(b));
          break;
        }
        case kRemove:
          list.Remove(step.i, true);
          reference.Remove(step.i, true);
          break;
        case kRemoveDetach:
          // Only the list under test detaches, so its object is saved and deleted at the end,
          // while the reference destroys its twin.
          detached.push_back(static_cast<Named*>(list.Get(step.i)));
          list.Remove(step.i, false);
          reference.Remove(step.i, true);
          break;
        case kSwap:
          list.Swap(step.i, step.j);
          reference.Swap(step.i, step.j);
          break;
        case kClear:
          list.Clear();
          reference.Clear();
          break;
      }
      ASSERT_EQ(list.GetCount(), reference.GetCount()) << "case " << c;
      EXPECT_EQ(list.CountItems(), reference.CountItems()) << "case " << c;
      // Slots 0 and count+1 are included, so out-of-range reads and walk ends must match too.
      for (int slot = 0; slot <= list.GetCount() + 1; ++slot) {
        const ZnObject* mine = list.Get(slot);
        const ZnObject* theirs = reference.Get(slot);
        EXPECT_EQ(mine ? mine->GetId() : 0, theirs ? theirs->GetId() : 0)
            << "case " << c << " slot " << slot;
        EXPECT_EQ(list.Next(slot), reference.Next(slot)) << "case " << c << " slot " << slot;
        EXPECT_EQ(list.Prev(slot), reference.Prev(slot)) << "case " << c << " slot " << slot;
      }
    }
    list.Clear();
    reference.Clear();
    // Every object made is destroyed once by Clear or Remove, except the detached ones, which are
    // deleted by hand after this check.
    EXPECT_EQ(destroyed, 2 * made - int(detached.size())) << "case " << c;
    for (Named* object : detached) delete object;
  }
}

TEST(ZnList, TwoObjectsNeedNoHeapBlock) {
  int destroyed = 0;
  ZnList list;
  list.Add(new Named(1, "n", &destroyed));
  list.Add(new Named(2, "n", &destroyed));
  // Two objects fit in the list object itself, with no heap block; a third adds one.
  EXPECT_EQ(list.GetBlockCount(), 0);
  EXPECT_EQ(list.StorageSize(), 0u);
  list.Add(new Named(3, "n", &destroyed));
  EXPECT_EQ(list.GetBlockCount(), 1);
  EXPECT_GT(list.StorageSize(), 0u);
}

// The index moves a list's inline slots to the heap; it must see the holes
// they held.
TEST(ZnList, SlotReuseIndexOnAListOfTwo) {
  int destroyed = 0;
  ZnList list;
  list.Add(new Named(1, "n", &destroyed));
  list.Add(new Named(2, "n", &destroyed));
  list.Remove(1, true);
  // Enabling the index moves the two inline slots to the heap, and the hole at slot 1 must come
  // with them.
  list.EnableSlotReuse(true);
  EXPECT_EQ(list.AddToFreeSlot(new Named(3, "n", &destroyed)), 1);
  EXPECT_EQ(list.AddToFreeSlot(new Named(4, "n", &destroyed)), 3);
  list.Remove(2, true);
  list.EnableSlotReuse(false);
  // With the index off again, the lowest hole, 2, is still found.
  EXPECT_EQ(list.AddToFreeSlot(new Named(5, "n", &destroyed)), 2);
  EXPECT_EQ(list.GetNth(3)->GetId(), 4);
  list.Clear();
  // Objects 1 and 2 were removed and Clear destroys 3, 4 and 5.
  EXPECT_EQ(destroyed, 5);
}

TEST(ZnList, DestructorReleasesWhatItHolds) {
  int destroyed = 0;
  {
    ZnList list;
    for (int i = 0; i < 70000; ++i) list.Add(new Named(i, "n", &destroyed));
    // The test expects 70000 objects to fill exactly two blocks.
    EXPECT_EQ(list.GetBlockCount(), 2);
  }
  EXPECT_EQ(destroyed, 70000);
}

}  // namespace
