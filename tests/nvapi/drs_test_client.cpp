// A test client of the driver library, run as several processes at once by
// the driver tests. It configures a profile named after an executable path
// (its own, unless one is given) the way the configurator does:
//
//   drs_test_client create [PATH]      find or create the profile, select the
//                                      NVIDIA processor, save; exit 0 on success
//   drs_test_client save-loop [PATH]   the same, then keeps changing a setting
//                                      and saving, printing "saved N" each time
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "drivers/nvapi/driver_client.h"
#include "include/ascii.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

using namespace nvapi;

DriverClient driver;

int Failed(const char* what, NvAPI_Status status) {
  std::fprintf(stderr, "drs_test_client: %s: %d\n", what, static_cast<int>(status));
  return 1;
}

void CopyName(NvUnicodeChar (&field)[kUnicodeStringMax], const std::u16string& text) {
  std::size_t n = std::min<std::size_t>(text.size(), kUnicodeStringMax - 1);
  std::memcpy(field, text.data(), n * sizeof(char16_t));
  field[n] = 0;
}

NvAPI_Status SetDword(NvDRSSessionHandle s, NvDRSProfileHandle p, NvU32 id, NvU32 value) {
  auto rec = std::make_unique<NVDRS_SETTING_V1>();
  *rec = {};
  rec->version = NVDRS_SETTING_VER1;
  rec->settingId = id;
  rec->currentValue.u32Value = value;
  return driver.SetSetting(s, p, rec.get());
}

// Finds the profile by name (ASCII case ignored) or creates it with its
// application entry.
NvAPI_Status FindOrCreate(NvDRSSessionHandle s, const std::u16string& path,
                          NvDRSProfileHandle* out) {
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  std::string key = AsciiLowerCopy(platform::ToUtf8(path));
  for (NvU32 i = 0;; ++i) {
    NvAPI_Status st = driver.EnumProfiles(s, i, out);
    if (st == NVAPI_END_ENUMERATION) break;
    if (st) return st;
    *info = {};
    info->version = NVDRS_PROFILE_VER1;
    if (driver.GetProfileInfo(s, *out, info.get())) continue;
    if (AsciiLowerCopy(platform::ToUtf8(info->profileName)) == key) return NVAPI_OK;
  }
  *info = {};
  info->version = NVDRS_PROFILE_VER1;
  CopyName(info->profileName, path);
  if (NvAPI_Status st = driver.CreateProfile(s, info.get(), out)) return st;
  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  *app = {};
  app->version = NVDRS_APPLICATION_VER_V1;
  CopyName(app->appName, path);
  CopyName(app->userFriendlyName, path);
  return driver.CreateApplication(s, *out, app.get());
}

}  // namespace

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  const auto& args = platform::GetCommandLineArgs();
  if (args.size() < 2) return 2;
  std::string command = platform::ToUtf8(args[1]);
  std::u16string path =
      args.size() > 2 ? args[2] : platform::ToUtf16(platform::GetModuleFileName());
  if (!driver.Load()) return Failed("load", NVAPI_LIBRARY_NOT_FOUND);
  if (NvAPI_Status st = driver.Initialize()) return Failed("initialize", st);
  NvDRSSessionHandle s = nullptr;
  if (NvAPI_Status st = driver.CreateSession(&s)) return Failed("create session", st);
  if (NvAPI_Status st = driver.LoadSettings(s)) return Failed("load settings", st);
  NvDRSProfileHandle p = nullptr;
  if (NvAPI_Status st = FindOrCreate(s, path, &p)) return Failed("find or create", st);
  if (NvAPI_Status st = SetDword(s, p, 0x10F9DC81, 1)) return Failed("set", st);
  if (NvAPI_Status st = driver.SaveSettings(s)) return Failed("save", st);
  if (command == "save-loop") {
    for (NvU32 i = 0;; ++i) {
      if (NvAPI_Status st = SetDword(s, p, 0x00A879CF, i)) return Failed("set", st);
      if (NvAPI_Status st = driver.SaveSettings(s)) return Failed("save", st);
      std::printf("saved %u\n", i);
      std::fflush(stdout);
    }
  }
  if (NvAPI_Status st = driver.DestroySession(s)) return Failed("destroy", st);
  return command == "create" ? 0 : 2;
}
