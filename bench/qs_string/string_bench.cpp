// Growing a qsString one character at a time and decoding XML entities:
// both must be linear in the length of the text.
#include <benchmark/benchmark.h>

#include <string>

#include "qs_string/qs_string.h"

namespace {

void BM_QsString_AppendCharacters(benchmark::State& state) {
  for (auto _ : state) {
    qsString text;
    for (long i = 0; i < state.range(0); ++i) text += char('a' + i % 26);
    benchmark::DoNotOptimize(text.GetLength());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QsString_AppendCharacters)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_StdString_AppendCharacters(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (long i = 0; i < state.range(0); ++i) text += char('a' + i % 26);
    benchmark::DoNotOptimize(text.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdString_AppendCharacters)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Texts of `n` bytes: the escaped form of a text of ampersands ("&amp;"
// repeated), escaped mixed text, and bare ampersands (none an entity).
void BM_UnescapeXml(benchmark::State& state) {
  const char* unit = state.range(1) == 0 ? "&amp;" : state.range(1) == 1 ? "a&lt;b&amp;&#13;" : "&";
  std::string source;
  while (long(source.size()) < state.range(0)) source += unit;
  for (auto _ : state) {
    qsString text(source.c_str());
    UnescapeXml(text);
    benchmark::DoNotOptimize(text.GetLength());
  }
  state.SetBytesProcessed(state.iterations() * long(source.size()));
  state.SetLabel(state.range(1) == 0 ? "escaped ampersands"
                 : state.range(1) == 1 ? "entities" : "bare ampersands");
}
BENCHMARK(BM_UnescapeXml)
    ->ArgsProduct({{200'000, 2'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_EscapeXml(benchmark::State& state) {
  std::string source;
  while (long(source.size()) < state.range(0)) source += "a<b&\"c'\r\n";
  for (auto _ : state) {
    qsString text(source.c_str());
    EscapeXml(text);
    benchmark::DoNotOptimize(text.GetLength());
  }
  state.SetBytesProcessed(state.iterations() * long(source.size()));
}
BENCHMARK(BM_EscapeXml)->Arg(200'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
