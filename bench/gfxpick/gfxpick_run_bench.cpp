// Whole-process runs of `gfxpick executable=... power` against driver
// databases of growing size. Each iteration starts from a fresh copy of a
// prepared database (copying is not timed), so every run searches the whole
// list, creates the profile and saves it ("new"), or finds the last profile
// added and updates it ("existing").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kBin = ZN_BINARY_DIR "/bin";

int Run(const std::vector<std::string>& args, const std::string& db) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("ZN_", 0) == 0 || entry.rfind("GFXPICK_", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("GFXPICK_DRIVER_DB=" + db);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Removed when the program ends, however the benchmarks return.
struct TemporaryFolder {
  std::string path;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Folder() {
  static TemporaryFolder folder{[] {
    char dir[] = "/tmp/gfxpick_bench_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    return std::string(dir);
  }()};
  return folder.path;
}

// A database holding the driver's seed plus `count` added profiles.
const std::string& Template(int count) {
  static std::map<int, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  std::string db = Folder() + "/template" + std::to_string(count) + ".db";
  Run({kBin + "/drs-inspect", "add-profiles", std::to_string(count), "/opt/bench/tool"}, db);
  return made[count] = db;
}

void FreshCopy(const std::string& from, const std::string& to) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(to + suffix);
  std::filesystem::copy_file(from, to);
}

void RunGfxpick(benchmark::State& state, bool existing) {
  int count = int(state.range(0));
  const std::string& source = Template(count);
  std::string db = Folder() + "/work.db";
  std::string exe =
      existing ? "/opt/bench/tool" + std::to_string(count - 1) + ".exe" : "/opt/bench/new.exe";
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy(source, db);
    state.ResumeTiming();
    if (Run({kBin + "/gfxpick", "executable=" + exe, "power"}, db) != 0) {
      state.SkipWithError("gfxpick failed");
      break;
    }
  }
  state.counters["profiles"] = count;
}

void BM_GfxpickPowerNewExecutable(benchmark::State& state) { RunGfxpick(state, false); }
void BM_GfxpickPowerExistingProfile(benchmark::State& state) { RunGfxpick(state, true); }

BENCHMARK(BM_GfxpickPowerNewExecutable)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GfxpickPowerExistingProfile)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
