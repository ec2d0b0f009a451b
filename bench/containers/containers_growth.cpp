// Usage: bench_containers_growth zn|vector N
// Appends N values to a ZnListLongEx or a std::vector and prints the
// elapsed time, the storage in use and the process's peak resident memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "containers/zn_list_long_ex.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s zn|vector N\n", argv[0]);
    return 2;
  }
  long n = std::strtol(argv[2], nullptr, 10);
  if (n < 0 || n > INT32_MAX) {
    std::fprintf(stderr, "N must be in 0..%d\n", INT32_MAX);
    return 2;
  }
  bool zn = std::strcmp(argv[1], "zn") == 0;
  auto start = std::chrono::steady_clock::now();
  std::size_t storage = 0;
  long check = 0;
  if (zn) {
    ZnListLongEx list;
    for (long v = 1; v <= n; ++v) list.Add(int32_t(v));
    storage = list.StorageSize();
    check = list.Get(int(n));
  } else {
    std::vector<int32_t> list;
    for (long v = 1; v <= n; ++v) list.push_back(int32_t(v));
    storage = list.capacity() * sizeof(int32_t);
    check = list.empty() ? 0 : list.back();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s n=%ld last=%ld time=%.3fs storage=%.1fMiB peak_rss=%.1fMiB\n", argv[1], n, check,
              seconds, storage / 1048576.0, usage.ru_maxrss / 1024.0);
  return 0;
}
