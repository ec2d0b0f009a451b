// What one configuring run asks of the driver, against databases of 1, 1000
// and 5000 user profiles: the session with its load, the configurator's
// linear profile search (EnumProfiles and GetProfileInfo until the name
// matches; here the last profile, the longest walk), three setting writes,
// the save and the end of the session. A second case only loads.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "drivers/nvapi/driver_client.h"
#include "platform/text.h"

namespace {

using namespace nvapi;

DriverClient& Driver() {
  static DriverClient* d = [] {
    auto* c = new DriverClient;
    if (!c->Load() || c->Initialize() != NVAPI_OK) std::abort();
    return c;
  }();
  return *d;
}

void CopyName(NvUnicodeChar (&field)[kUnicodeStringMax], const std::string& utf8) {
  std::u16string w = platform::ToUtf16(utf8);
  std::memcpy(field, w.data(), w.size() * sizeof(char16_t));
  field[w.size()] = 0;
}

std::string Name(int i) { return "/bench/Program Files/Tool " + std::to_string(i) + "/tool.exe"; }

// One database per size, made once: N profiles each with its application
// and a processor setting, like the ones the program creates.
void UseDatabase(int profiles) {
  static std::map<int, std::string> made;
  // Removed when the program ends, however the benchmarks return.
  struct TemporaryFolder {
    std::string path;
    ~TemporaryFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static TemporaryFolder folder{[] {
    char tmpl[] = "/tmp/bench-nvapi-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    return std::string(tmpl);
  }()};
  const std::string& dir = folder.path;
  std::string path = dir + "/driver-" + std::to_string(profiles) + ".db";
  ::setenv("GFXPICK_DRIVER_DB", path.c_str(), 1);
  if (made.count(profiles)) return;
  made[profiles] = path;
  DriverClient& d = Driver();
  NvDRSSessionHandle s = nullptr;
  if (d.CreateSession(&s) || d.LoadSettings(s)) std::abort();
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  for (int i = 0; i < profiles; ++i) {
    *info = {};
    info->version = NVDRS_PROFILE_VER1;
    CopyName(info->profileName, Name(i));
    NvDRSProfileHandle p = nullptr;
    if (d.CreateProfile(s, info.get(), &p)) std::abort();
    *app = {};
    app->version = NVDRS_APPLICATION_VER_V1;
    CopyName(app->appName, Name(i));
    CopyName(app->userFriendlyName, Name(i));
    if (d.CreateApplication(s, p, app.get())) std::abort();
    *setting = {};
    setting->version = NVDRS_SETTING_VER1;
    setting->settingId = 0x10F9DC81;
    setting->currentValue.u32Value = 1;
    if (d.SetSetting(s, p, setting.get())) std::abort();
  }
  if (d.SaveSettings(s) || d.DestroySession(s)) std::abort();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void BM_ConfigureLastProfile(benchmark::State& state) {
  int profiles = static_cast<int>(state.range(0));
  UseDatabase(profiles);
  DriverClient& d = Driver();
  const std::string wanted = Lower(Name(profiles - 1));
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  NvU32 value = 0;
  for (auto _ : state) {
    NvDRSSessionHandle s = nullptr;
    if (d.CreateSession(&s) || d.LoadSettings(s)) std::abort();
    NvDRSProfileHandle found = nullptr, p = nullptr;
    for (NvU32 i = 0; !found && d.EnumProfiles(s, i, &p) == NVAPI_OK; ++i) {
      *info = {};
      info->version = NVDRS_PROFILE_VER1;
      if (d.GetProfileInfo(s, p, info.get()) == NVAPI_OK &&
          Lower(platform::ToUtf8(info->profileName)) == wanted)
        found = p;
    }
    if (!found) std::abort();
    ++value;
    for (NvU32 id : {0x10F9DC80u, 0x10F9DC81u, 0x10F9DC84u}) {
      *setting = {};
      setting->version = NVDRS_SETTING_VER1;
      setting->settingId = id;
      setting->currentValue.u32Value = value & 1;
      if (d.SetSetting(s, found, setting.get())) std::abort();
    }
    if (d.SaveSettings(s) || d.DestroySession(s)) std::abort();
  }
}
BENCHMARK(BM_ConfigureLastProfile)->Arg(1)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadOnly(benchmark::State& state) {
  UseDatabase(static_cast<int>(state.range(0)));
  DriverClient& d = Driver();
  for (auto _ : state) {
    NvDRSSessionHandle s = nullptr;
    if (d.CreateSession(&s) || d.LoadSettings(s) || d.DestroySession(s)) std::abort();
  }
}
BENCHMARK(BM_LoadOnly)->Arg(1)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A damaged settings file (random bytes, a truncated database, a bare SQLite
// header): session creation must fail at once, not after retrying as if the
// file were busy.
void BM_CreateSessionOnDamagedFile(benchmark::State& state) {
  UseDatabase(1000);
  std::string good = ::getenv("GFXPICK_DRIVER_DB");
  std::string bytes;
  {
    FILE* f = std::fopen(good.c_str(), "rb");
    if (!f) std::abort();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  switch (state.range(0)) {
    case 0:
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
      state.SetLabel("random bytes");
      break;
    case 1:
      bytes.resize(bytes.size() / 2);
      state.SetLabel("truncated");
      break;
    default:
      bytes.resize(100);
      state.SetLabel("bare header");
      break;
  }
  std::string path = good + ".damaged" + std::to_string(state.range(0));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  ::setenv("GFXPICK_DRIVER_DB", path.c_str(), 1);
  DriverClient& d = Driver();
  for (auto _ : state) {
    NvDRSSessionHandle s = nullptr;
    if (d.CreateSession(&s) != NVAPI_NOT_A_SETTINGS_DATABASE) std::abort();
  }
}
BENCHMARK(BM_CreateSessionOnDamagedFile)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
