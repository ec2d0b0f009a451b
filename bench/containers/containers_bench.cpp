// Look-ups, insertions and removals in the library's sets against
// std::unordered_set<long> on 1 million uniform, skewed and dense keys (hits,
// misses, and the first look-ups right after building); look-ups in the
// pointer list against the standard containers; growth of the chunked list
// against a vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "containers/zn_list_long_ex.h"
#include "containers/zn_list_ptr.h"
#include "containers/zn_set_long_ex.h"

namespace {

constexpr int kItems = 1'000'000;

// The key distributions the sets are measured on.
enum Keys { kUniform = 0, kSkewed = 1, kDense = 2 };
const char* KeysName(int keys) {
  return keys == kUniform ? "uniform" : keys == kSkewed ? "skewed" : "dense";
}

// One key of a distribution: uniform over the whole non-zero range; skewed
// (log-uniform: as many keys below 1000 as between 1000 and 1 million, and
// so on, the worst case of interpolation); dense (1..2 kItems).
int32_t DrawKey(int keys, std::mt19937& random) {
  switch (keys) {
    case kUniform:
      return int32_t(random());
    case kSkewed: {
      double exponent = std::uniform_real_distribution<double>(0.0, std::log(2147483647.0))(random);
      return int32_t(std::exp(exponent));
    }
    default:
      return int32_t(random() % (2 * kItems)) + 1;
  }
}

struct KeySet {
  std::vector<int32_t> values;  // kItems distinct non-zero keys, random order
  std::vector<int32_t> probes;  // the same keys in another order
  std::vector<int32_t> misses;  // kItems keys of the same distribution, none in the set
};

const KeySet& KeysOf(int keys) {
  static std::map<int, KeySet> sets;
  auto it = sets.find(keys);
  if (it != sets.end()) return it->second;
  KeySet& set = sets[keys];
  std::mt19937 random(42 + keys);
  std::unordered_set<int32_t> seen;
  while (int(set.values.size()) < kItems) {
    int32_t v = DrawKey(keys, random);
    if (v != 0 && seen.insert(v).second) set.values.push_back(v);
  }
  set.probes = set.values;
  std::shuffle(set.probes.begin(), set.probes.end(), std::mt19937(7));
  while (int(set.misses.size()) < kItems) {
    int32_t v = DrawKey(keys, random);
    if (v != 0 && !seen.count(v)) set.misses.push_back(v);
  }
  return set;
}

// The sets under test, behind one face: std::unordered_set<long> is the
// yardstick the goals are stated against.
struct ZnSet {
  ZnSetLongEx set;
  void Insert(int32_t v) { set.Add(v); }
  int Find(int32_t v) const { return set.Find(v); }
  void Erase(int32_t v) { set.Remove(set.Find(v)); }
};
struct StlSet {
  StlSetLongEx set;
  void Insert(int32_t v) { set.Add(v); }
  int Find(int32_t v) const { return set.Find(v); }
  void Erase(int32_t v) { set.Remove(set.Find(v)); }
};
struct StdSet {
  std::unordered_set<long> set;
  void Insert(int32_t v) { set.insert(v); }
  int Find(int32_t v) const { return set.find(v) != set.end(); }
  void Erase(int32_t v) { set.erase(v); }
};

template <typename Set>
Set* Built(int keys) {
  static std::map<int, Set*> built;
  Set*& set = built[keys];
  if (!set) {
    set = new Set;
    for (int32_t v : KeysOf(keys).values) set->Insert(v);
    // Settled: one look-up of every key, so later figures are steady state.
    for (int32_t v : KeysOf(keys).probes) benchmark::DoNotOptimize(set->Find(v));
  }
  return set;
}

// Look-ups of keys in the set (hits) or of keys outside it (misses).
template <typename Set, bool kHits>
void BM_SetFind(benchmark::State& state) {
  int keys = int(state.range(0));
  const Set* set = Built<Set>(keys);
  const std::vector<int32_t>& probes = kHits ? KeysOf(keys).probes : KeysOf(keys).misses;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set->Find(probes[next]));
    if (++next == probes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(KeysName(keys));
}

// Building a set of kItems keys in random order.
template <typename Set>
void BM_SetInsert(benchmark::State& state) {
  int keys = int(state.range(0));
  const std::vector<int32_t>& values = KeysOf(keys).values;
  for (auto _ : state) {
    Set set;
    for (int32_t v : values) set.Insert(v);
    benchmark::DoNotOptimize(set.Find(values[0]));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetLabel(KeysName(keys));
}

// The first look-up of every key right after building (timed: the look-ups).
template <typename Set>
void BM_SetFirstPass(benchmark::State& state) {
  int keys = int(state.range(0));
  const KeySet& keySet = KeysOf(keys);
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<Set>();
    for (int32_t v : keySet.values) set->Insert(v);
    state.ResumeTiming();
    for (int32_t v : keySet.probes) benchmark::DoNotOptimize(set->Find(v));
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetLabel(KeysName(keys));
}

// Removal of 10000 keys from a set of kItems (timed: the removals).
template <typename Set>
void BM_SetRemove(benchmark::State& state) {
  int keys = int(state.range(0));
  const KeySet& keySet = KeysOf(keys);
  constexpr int kRemovals = 10000;
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<Set>();
    for (int32_t v : keySet.values) set->Insert(v);
    state.ResumeTiming();
    for (int k = 0; k < kRemovals; ++k) set->Erase(keySet.probes[std::size_t(k)]);
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRemovals);
  state.SetLabel(KeysName(keys));
}

// The assist's order: built once after kItems additions (timed), then its
// interpolation search by value.
void BM_ZnSetAssist_Order(benchmark::State& state) {
  int keys = int(state.range(0));
  const KeySet& keySet = KeysOf(keys);
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<ZnSetLongEx>();
    for (int32_t v : keySet.values) set->Add(v);
    state.ResumeTiming();
    benchmark::DoNotOptimize(set->GetAssist().GetCount());
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetLabel(KeysName(keys));
}

void BM_ZnSetAssist_Lookup(benchmark::State& state) {
  int keys = int(state.range(0));
  const ZnSetLongExAssist& assist = Built<ZnSet>(keys)->set.GetAssist();
  const std::vector<int32_t>& probes = KeysOf(keys).probes;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(assist.Lookup(probes[next]));
    if (++next == probes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(KeysName(keys));
}

void AllKeys(benchmark::internal::Benchmark* b) { b->Arg(kUniform)->Arg(kSkewed)->Arg(kDense); }

BENCHMARK(BM_ZnSetAssist_Order)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZnSetAssist_Lookup)->Apply(AllKeys);

BENCHMARK(BM_SetFind<ZnSet, true>)->Apply(AllKeys);
BENCHMARK(BM_SetFind<StdSet, true>)->Apply(AllKeys);
BENCHMARK(BM_SetFind<StlSet, true>)->Apply(AllKeys);
BENCHMARK(BM_SetFind<ZnSet, false>)->Apply(AllKeys);
BENCHMARK(BM_SetFind<StdSet, false>)->Apply(AllKeys);
BENCHMARK(BM_SetInsert<ZnSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetInsert<StdSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFirstPass<ZnSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFirstPass<StdSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRemove<ZnSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRemove<StdSet>)->Apply(AllKeys)->Unit(benchmark::kMillisecond);

// Pointers: addresses of kItems separate heap objects.
const std::vector<void*>& Pointers() {
  static const std::vector<void*> pointers = [] {
    std::vector<void*> out;
    for (int i = 0; i < kItems; ++i) out.push_back(new int(i));
    std::shuffle(out.begin(), out.end(), std::mt19937(3));
    return out;
  }();
  return pointers;
}

template <typename Lookup>
void RunPointerLookups(benchmark::State& state, Lookup lookup) {
  const std::vector<void*>& pointers = Pointers();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(pointers[next]));
    next = (next + 7919) % pointers.size();  // a different order than insertion
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ZnListPtr_Find(benchmark::State& state) {
  static ZnListPtr* list = [] {
    auto* l = new ZnListPtr;
    for (void* p : Pointers()) l->Add(p);
    return l;
  }();
  RunPointerLookups(state, [](void* p) { return list->Find(p); });
}
BENCHMARK(BM_ZnListPtr_Find);

void BM_StdMap_Find(benchmark::State& state) {
  static std::map<void*, int>* map = [] {
    auto* m = new std::map<void*, int>;
    int slot = 0;
    for (void* p : Pointers()) m->emplace(p, ++slot);
    return m;
  }();
  RunPointerLookups(state, [](void* p) { return map->find(p)->second; });
}
BENCHMARK(BM_StdMap_Find);

void BM_StdUnorderedSetPtr_Find(benchmark::State& state) {
  static std::unordered_set<void*>* set =
      new std::unordered_set<void*>(Pointers().begin(), Pointers().end());
  RunPointerLookups(state, [](void* p) { return set->find(p) != set->end(); });
}
BENCHMARK(BM_StdUnorderedSetPtr_Find);

// Growth: n values appended one by one.
void BM_ZnListLongEx_Grow(benchmark::State& state) {
  for (auto _ : state) {
    ZnListLongEx list;
    for (int32_t v = 1; v <= state.range(0); ++v) list.Add(v);
    benchmark::DoNotOptimize(list.Get(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZnListLongEx_Grow)->Arg(kItems)->Unit(benchmark::kMillisecond);

void BM_StdVector_Grow(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int32_t> list;
    for (int32_t v = 1; v <= state.range(0); ++v) list.push_back(v);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVector_Grow)->Arg(kItems)->Unit(benchmark::kMillisecond);

}  // namespace
