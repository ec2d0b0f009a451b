// BufferedFile against plain fread/fwrite: 200 MB moved in 28-byte items,
// the item size of the surface files' point records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileutil/buffered_file.h"

namespace {

// Each item is 28 bytes, and kItems is 200,000,000 / 28, rounded down to 7,142,857, so each pass
// moves 199,999,996 bytes, which is 4 short of the nominal 200 MB.
constexpr std::size_t kItemSize = 28;
constexpr std::size_t kTotalBytes = 200u * 1000 * 1000;
constexpr std::size_t kItems = kTotalBytes / kItemSize;

// The folder comes from ZN_BENCH_DIR, or /tmp when that is unset, and the process id ends the
// name, as in /tmp/zn-bench-out-1234, so runs at the same time keep apart.
std::string ScratchFile(const char* role) {
  const char* folder = std::getenv("ZN_BENCH_DIR");
  return std::string(folder ? folder : "/tmp") + "/zn-bench-" + role + "-" +
         std::to_string(::getpid());
}

// The file the read benchmarks read, written once and removed at the end
// (the path is declared before its remover, so it outlives it).
std::string inputPath;
struct RemoveInput {
  ~RemoveInput() {
    // The file is removed only if InputFile was called; otherwise the path stays empty.
    if (!inputPath.empty()) std::remove(inputPath.c_str());
  }
} removeInput;

// The file is written on the first call and its path is kept in inputPath, so every later read
// benchmark reuses the same file without rewriting it.
const std::string& InputFile() {
  if (inputPath.empty())
    inputPath = [] {
      std::string p = ScratchFile("input");
      std::FILE* f = std::fopen(p.c_str(), "wb");
      std::vector<char> block(1 << 20);
      // This fills the block with a repeating byte pattern, so the first byte of each 28-byte item
      // varies through the file.
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7 + 3);
      // The file is written in 1 MiB blocks, and min trims the last block: 190 full blocks make
      // 199,229,440 bytes, and a final 770,556 bytes bring it to the exact item total.
      for (std::size_t written = 0; f && written < kItems * kItemSize; written += block.size())
        std::fwrite(block.data(), 1, std::min(block.size(), kItems * kItemSize - written), f);
      if (f) std::fclose(f);
      return p;
    }();
  return inputPath;
}

void WritePlain(benchmark::State& state) {
  std::string path = ScratchFile("out");
  char item[kItemSize];
  std::memset(item, 'p', sizeof item);
  for (auto _ : state) {
    // Opening with "wb" truncates the file, so each iteration writes the whole file anew.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (std::size_t i = 0; i < kItems; ++i) {
      // Changing the first byte makes each item written differ from the one before.
      item[0] = char(i);
      std::fwrite(item, kItemSize, 1, f);
    }
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kItems * kItemSize));
}

void WriteBuffered(benchmark::State& state) {
  std::string path = ScratchFile("out");
  char item[kItemSize];
  std::memset(item, 'p', sizeof item);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    {
      // The inner scope ends the BufferedFile before fclose closes the stream it wraps.
      BufferedFile file(f);
      for (std::size_t i = 0; i < kItems; ++i) {
        item[0] = char(i);
        file.Write(item, kItemSize, 1);
      }
    }
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kItems * kItemSize));
}

void ReadPlain(benchmark::State& state) {
  const std::string& path = InputFile();
  char item[kItemSize];
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t items = 0;
    unsigned sum = 0;
    // Reading stops at the first call that returns fewer than one whole item; the input holds
    // exactly kItems items, so any other count is an error.
    while (std::fread(item, kItemSize, 1, f) == 1) {
      sum += unsigned(item[0]);
      ++items;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
    if (items != kItems) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kItems * kItemSize));
}

void ReadBuffered(benchmark::State& state) {
  const std::string& path = InputFile();
  char item[kItemSize];
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t items = 0;
    unsigned sum = 0;
    {
      BufferedFile file(f);
      while (file.Read(item, kItemSize, 1) == 1) {
        sum += unsigned(item[0]);
        ++items;
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
    if (items != kItems) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kItems * kItemSize));
}

}  // namespace

// Each iteration moves about 200 MB, so the count is fixed at five and not left to the framework.
BENCHMARK(WritePlain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WriteBuffered)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadPlain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadBuffered)->Unit(benchmark::kMillisecond)->Iterations(5);
