// Look-ups in the library's sets and pointer list against the standard
// containers, and growth of the chunked list against a vector, on 1 million
// items.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// kItems distinct non-zero values in random order, spread over the whole range.
const std::vector<int32_t>& Values() {
  static const std::vector<int32_t> values = [] {
    std::mt19937 random(42);
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> out;
    while (int(out.size()) < kItems) {
      int32_t v = int32_t(random());
      if (v != 0 && seen.insert(v).second) out.push_back(v);
    }
    return out;
  }();
  return values;
}

// The values again, in another random order: the keys looked up.
const std::vector<int32_t>& Probes() {
  static const std::vector<int32_t> probes = [] {
    std::vector<int32_t> out = Values();
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
  }();
  return probes;
}

template <typename Lookup>
void RunLookups(benchmark::State& state, Lookup lookup) {
  const std::vector<int32_t>& probes = Probes();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(probes[next]));
    if (++next == probes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ZnSetLongEx_Find(benchmark::State& state) {
  static ZnSetLongEx* set = [] {
    auto* s = new ZnSetLongEx;
    for (int32_t v : Values()) s->Add(v);
    return s;
  }();
  RunLookups(state, [](int32_t v) { return set->Find(v); });
}
BENCHMARK(BM_ZnSetLongEx_Find);

void BM_StlSetLongEx_Find(benchmark::State& state) {
  static StlSetLongEx* set = [] {
    auto* s = new StlSetLongEx;
    for (int32_t v : Values()) s->Add(v);
    return s;
  }();
  RunLookups(state, [](int32_t v) { return set->Find(v); });
}
BENCHMARK(BM_StlSetLongEx_Find);

void BM_StdUnorderedSet_Find(benchmark::State& state) {
  static std::unordered_set<int32_t>* set =
      new std::unordered_set<int32_t>(Values().begin(), Values().end());
  RunLookups(state, [](int32_t v) { return set->find(v) != set->end(); });
}
BENCHMARK(BM_StdUnorderedSet_Find);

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

// Building the set itself (random order), for the record.
void BM_ZnSetLongEx_Build(benchmark::State& state) {
  for (auto _ : state) {
    ZnSetLongEx set;
    for (int32_t v : Values()) set.Add(v);
    benchmark::DoNotOptimize(set.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ZnSetLongEx_Build)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedSet_Build(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_set<int32_t> set;
    for (int32_t v : Values()) set.insert(v);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdUnorderedSet_Build)->Unit(benchmark::kMillisecond);

}  // namespace
