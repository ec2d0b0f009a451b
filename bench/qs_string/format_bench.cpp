// Format against snprintf on the formats the library uses most. Both write
// into a string that lives across iterations, as callers keep theirs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qs_string/format.h"

namespace {

// The same qsString is reused, and ++i * 7919 changes the number each time, so the output length
// varies from one call to the next.
void BM_Format_d(benchmark::State& state) {
  qsString s;
  int i = 0;
  for (auto _ : state) {
    Format(s, "%d", ++i * 7919);
    benchmark::DoNotOptimize(s.GetText());
  }
}
void BM_Snprintf_d(benchmark::State& state) {
  // A fixed stack buffer stands in for the reused string and is large enough for every format
  // here.
  char buf[1000];
  int i = 0;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%d", ++i * 7919);
    benchmark::DoNotOptimize(buf);
  }
}

void BM_Format_s(benchmark::State& state) {
  qsString s;
  for (auto _ : state) {
    Format(s, "%s", "C:/Program Files/Some Game/game.exe");
    benchmark::DoNotOptimize(s.GetText());
  }
}
void BM_Snprintf_s(benchmark::State& state) {
  char buf[1000];
  // Hidden from the compiler, which would otherwise turn the call into a copy.
  const char* format = "%s";
  benchmark::DoNotOptimize(format);
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, format, "C:/Program Files/Some Game/game.exe");
    benchmark::DoNotOptimize(buf);
  }
}

void BM_Format_f8(benchmark::State& state) {
  qsString s;
  double v = 1234.56789012;
  for (auto _ : state) {
    // Adding 0.001 makes each value new; the first call prints 1234.56889012 with eight decimals.
    v += 0.001;
    Format(s, "%.8f", v);
    benchmark::DoNotOptimize(s.GetText());
  }
}
void BM_Snprintf_f8(benchmark::State& state) {
  char buf[1000];
  double v = 1234.56789012;
  for (auto _ : state) {
    v += 0.001;
    std::snprintf(buf, sizeof buf, "%.8f", v);
    benchmark::DoNotOptimize(buf);
  }
}

void BM_Format_point(benchmark::State& state) {
  qsString s;
  int id = 0;
  for (auto _ : state) {
    ++id;
    // A point record; for id 1 it reads PNT,1,512346.12500000,6123457.50000000,102.25000000 and
    // then a newline.
    Format(s, "PNT,%ld,%.8f,%.8f,%.8f\n", id, 512345.125 + id, 6123456.5 + id, 101.25 + id);
    benchmark::DoNotOptimize(s.GetText());
  }
}
void BM_Snprintf_point(benchmark::State& state) {
  char buf[1000];
  long id = 0;
  for (auto _ : state) {
    ++id;
    std::snprintf(buf, sizeof buf, "PNT,%ld,%.8f,%.8f,%.8f\n", id, 512345.125 + id, 6123456.5 + id,
                  101.25 + id);
    benchmark::DoNotOptimize(buf);
  }
}

}  // namespace

// No unit or iteration count is set, so the framework picks the iterations and reports each case
// in nanoseconds.
BENCHMARK(BM_Format_d);
BENCHMARK(BM_Snprintf_d);
BENCHMARK(BM_Format_s);
BENCHMARK(BM_Snprintf_s);
BENCHMARK(BM_Format_f8);
BENCHMARK(BM_Snprintf_f8);
BENCHMARK(BM_Format_point);
BENCHMARK(BM_Snprintf_point);
