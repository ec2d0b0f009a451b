// drs-inspect: shows the driver's settings database through the driver
// library itself, the way a program configuring profiles sees it.
//
//   drs-inspect [--json] list               one profile per line
//   drs-inspect [--json] show NAME          a profile (by its name or by one of
//                                           its applications), ASCII case ignored
//   drs-inspect add-profiles N [PREFIX]     adds N profiles named PREFIXi.exe, each
//                                           with that application (test databases)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drivers/nvapi/driver_client.h"
#include "drivers/nvapi/known_settings.h"
#include "include/ascii.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

using namespace nvapi;

// Shared by every function here: Inspector::Open loads it, and Fail uses it to turn a status into
// text, so Fail is meaningful only after Load succeeded.
DriverClient driver;

std::string Utf8(const NvUnicodeChar* field) {
  std::u16string_view view(field, platform::WideLength(field));
  bool ok = true;
  std::string s = platform::ToUtf8(view, &ok);
  if (ok) return s;
  s.clear();  // a lone surrogate: keep what can be shown
  for (char16_t c : view) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Eight uppercase hex digits with a 0x prefix, e.g. 255 becomes 0x000000FF.
std::string Hex32(NvU32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Prints the driver's text for the status and always returns 1, so callers can return its result
// directly as the exit code.
int Fail(const std::string& what, NvAPI_Status status) {
  char text[kShortStringMax] = {};
  driver.GetErrorMessage(status, text);
  std::fprintf(stderr, "drs-inspect: %s failed: %s\n", what.c_str(), text);
  return 1;
}

// A profile handle from EnumProfiles with its info record; the record sits behind a pointer, so
// moving a view into the vector moves only the pointer.
struct ProfileView {
  NvDRSProfileHandle handle;
  std::unique_ptr<NVDRS_PROFILE_V1> info;
};

const char* TypeName(NvU32 type) {
  switch (type) {
    case NVDRS_DWORD_TYPE:
      return "dword";
    case NVDRS_BINARY_TYPE:
      return "binary";
    case NVDRS_STRING_TYPE:
      return "string";
    case NVDRS_WSTRING_TYPE:
      return "wstring";
  }
  return "unknown";
}

const char* LocationName(NvU32 location) {
  switch (location) {
    case NVDRS_CURRENT_PROFILE_LOCATION:
      return "profile";
    case NVDRS_GLOBAL_PROFILE_LOCATION:
      return "global";
    case NVDRS_BASE_PROFILE_LOCATION:
      return "base";
    case NVDRS_DEFAULT_PROFILE_LOCATION:
      return "default";
  }
  return "unknown";
}

// A dword is decimal in JSON and hex in text. Binary data becomes lowercase hex, at most
// kBinaryDataMax bytes; when empty it is "" in JSON and "(empty)" in text. Every other type,
// unknown ones included, is read as wide text and always quoted.
std::string ValueText(const NVDRS_SETTING_V1& s, bool json) {
  switch (s.settingType) {
    case NVDRS_DWORD_TYPE:
      return json ? std::to_string(s.currentValue.u32Value) : Hex32(s.currentValue.u32Value);
    case NVDRS_BINARY_TYPE: {
      std::string hex;
      NvU32 n = std::min<NvU32>(s.currentValue.binaryValue.valueLength, kBinaryDataMax);
      for (NvU32 i = 0; i < n; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", s.currentValue.binaryValue.valueData[i]);
        hex += buf;
      }
      return json ? Json(hex) : (hex.empty() ? std::string("(empty)") : hex);
    }
    default: {
      return Json(Utf8(s.currentValue.wszValue));
    }
  }
}

// Holds one settings session. Open must return 0 before any Read call; the destructor destroys the
// session whenever one was created, also when LoadSettings failed after it.
class Inspector {
 public:
  ~Inspector() {
    if (session_) driver.DestroySession(session_);
  }

  int Open() {
    if (!driver.Load()) {
      std::fprintf(stderr, "drs-inspect: the driver library %s cannot be loaded\n", nvapi::kDriverLibraryName);
      return 1;
    }
    // Any nonzero status counts as a failure here and in the steps below.
    if (NvAPI_Status st = driver.Initialize()) return Fail("NvAPI_Initialize", st);
    if (NvAPI_Status st = driver.CreateSession(&session_)) {
      // The driver names the file when the file is the trouble.
      char detail[4096] = {};
      // A file-specific message from the driver is preferred; when it is empty, the generic text
      // for the status is shown.
      if (driver.GetLastFileError(detail, sizeof detail) == NVAPI_OK && detail[0]) {
        std::fprintf(stderr, "drs-inspect: %s\n", detail);
        return 1;
      }
      return Fail("NvAPI_DRS_CreateSession", st);
    }
    if (NvAPI_Status st = driver.LoadSettings(session_)) return Fail("NvAPI_DRS_LoadSettings", st);
    return 0;
  }

  // Enumerates by index from 0 until END_ENUMERATION; the loop ends only by returning. The version
  // word must be set before GetProfileInfo, because the driver refuses records of another version.
  int ReadProfiles(std::vector<ProfileView>* out) {
    for (NvU32 i = 0;; ++i) {
      ProfileView v{};
      NvAPI_Status st = driver.EnumProfiles(session_, i, &v.handle);
      if (st == NVAPI_END_ENUMERATION) return 0;
      if (st) return Fail("NvAPI_DRS_EnumProfiles", st);
      v.info = std::make_unique<NVDRS_PROFILE_V1>();
      *v.info = {};
      v.info->version = NVDRS_PROFILE_VER1;
      if ((st = driver.GetProfileInfo(session_, v.handle, v.info.get())))
        return Fail("NvAPI_DRS_GetProfileInfo", st);
      out->push_back(std::move(v));
    }
  }

  // Sized from the profile's numOfApps, at least 1, so data() is valid and record 0 can carry the
  // version word the driver checks. count goes in as the capacity and comes back as the number
  // filled; END_ENUMERATION means no applications, which leaves the vector empty.
  int ReadApplications(const ProfileView& p, std::vector<NVDRS_APPLICATION_V1>* apps) {
    apps->assign(std::max<NvU32>(p.info->numOfApps, 1), NVDRS_APPLICATION_V1{});
    (*apps)[0].version = NVDRS_APPLICATION_VER_V1;
    NvU32 count = static_cast<NvU32>(apps->size());
    NvAPI_Status st = driver.EnumApplications(session_, p.handle, 0, &count, apps->data());
    if (st == NVAPI_END_ENUMERATION)
      count = 0;
    else if (st)
      return Fail("NvAPI_DRS_EnumApplications", st);
    apps->resize(count);
    return 0;
  }

  // Same pattern as ReadApplications: capacity from numOfSettings (at least 1), version on record
  // 0, and the vector cut to the count the driver returns.
  int ReadSettings(const ProfileView& p, std::vector<NVDRS_SETTING_V1>* settings) {
    settings->assign(std::max<NvU32>(p.info->numOfSettings, 1), NVDRS_SETTING_V1{});
    (*settings)[0].version = NVDRS_SETTING_VER1;
    NvU32 count = static_cast<NvU32>(settings->size());
    NvAPI_Status st = driver.EnumSettings(session_, p.handle, 0, &count, settings->data());
    if (st == NVAPI_END_ENUMERATION)
      count = 0;
    else if (st)
      return Fail("NvAPI_DRS_EnumSettings", st);
    settings->resize(count);
    return 0;
  }

  NvDRSSessionHandle session() const { return session_; }

 private:
  NvDRSSessionHandle session_ = nullptr;
};

// JSON output puts a comma before every element after the first, so the array stays valid for any
// number of profiles.
int List(bool json) {
  Inspector in;
  std::vector<ProfileView> profiles;
  if (int rc = in.Open()) return rc;
  if (int rc = in.ReadProfiles(&profiles)) return rc;
  if (json) std::printf("[");
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const NVDRS_PROFILE_V1& p = *profiles[i].info;
    if (json)
      std::printf(
          "%s\n  {\"name\": %s, \"predefined\": %s, \"applications\": %u, \"settings\": %u}",
          i ? "," : "", Json(Utf8(p.profileName)).c_str(), p.isPredefined ? "true" : "false",
          p.numOfApps, p.numOfSettings);
    else
      std::printf("%s\n", Utf8(p.profileName).c_str());
  }
  // An empty list prints "[]"; otherwise the closing bracket goes on its own line.
  if (json) std::printf("%s]\n", profiles.empty() ? "" : "\n");
  return 0;
}

// Matches profile names first, over all profiles, and only then application names, profile by
// profile, stopping at the first hit. Lowercasing is ASCII-only, so non-ASCII letters must match
// exactly.
int Show(const std::string& name, bool json) {
  Inspector in;
  std::vector<ProfileView> profiles;
  if (int rc = in.Open()) return rc;
  if (int rc = in.ReadProfiles(&profiles)) return rc;
  std::string key = AsciiLowerCopy(name);
  const ProfileView* found = nullptr;
  for (const ProfileView& p : profiles)
    if (!found && AsciiLowerCopy(Utf8(p.info->profileName)) == key) found = &p;
  std::vector<NVDRS_APPLICATION_V1> apps;
  for (const ProfileView& p : profiles) {
    // A profile found by name skips the application scan entirely, and the scan stops as soon as
    // one application matches.
    if (found) break;
    if (int rc = in.ReadApplications(p, &apps)) return rc;
    for (const auto& a : apps)
      if (AsciiLowerCopy(Utf8(a.appName)) == key) found = &p;
  }
  if (!found) {
    std::fprintf(stderr, "drs-inspect: no profile or application named \"%s\"\n", name.c_str());
    return 1;
  }
  std::vector<NVDRS_SETTING_V1> settings;
  // Re-read for the found profile, because apps may still hold another profile's applications from
  // the search, or nothing when the match was by name.
  if (int rc = in.ReadApplications(*found, &apps)) return rc;
  if (int rc = in.ReadSettings(*found, &settings)) return rc;
  const NVDRS_PROFILE_V1& p = *found->info;
  if (json) {
    std::printf("{\"name\": %s, \"predefined\": %s, \"applications\": [",
                Json(Utf8(p.profileName)).c_str(), p.isPredefined ? "true" : "false");
    for (std::size_t i = 0; i < apps.size(); ++i)
      std::printf(
          "%s\n  {\"name\": %s, \"friendlyName\": %s, \"launcher\": %s, \"predefined\": %s}",
          i ? "," : "", Json(Utf8(apps[i].appName)).c_str(),
          Json(Utf8(apps[i].userFriendlyName)).c_str(), Json(Utf8(apps[i].launcher)).c_str(),
          apps[i].isPredefined ? "true" : "false");
    std::printf("],\n \"settings\": [");
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const NVDRS_SETTING_V1& s = settings[i];
      std::string settingName = Utf8(s.settingName);
      std::printf(
          "%s\n  {\"id\": %s, \"name\": %s, \"type\": \"%s\", \"value\": %s, \"location\": \"%s\", "
          "\"predefined\": %s}",
          i ? "," : "", Json(Hex32(s.settingId)).c_str(),
          settingName.empty() ? "null" : Json(settingName).c_str(), TypeName(s.settingType),
          ValueText(s, true).c_str(), LocationName(s.settingLocation),
          s.isCurrentPredefined ? "true" : "false");
    }
    std::printf("]}\n");
    return 0;
  }
  std::printf("Profile: %s\nPredefined: %s\nApplications:\n", Utf8(p.profileName).c_str(),
              p.isPredefined ? "yes" : "no");
  for (const auto& a : apps)
    std::printf("  %s (friendly name: %s)\n", Utf8(a.appName).c_str(),
                Utf8(a.userFriendlyName).c_str());
  std::printf("Settings:\n");
  for (const auto& s : settings) {
    std::string settingName = Utf8(s.settingName);
    std::printf("  %s %-26s %-7s %-10s %s\n", Hex32(s.settingId).c_str(),
                settingName.empty() ? "-" : settingName.c_str(), TypeName(s.settingType),
                ValueText(s, false).c_str(), LocationName(s.settingLocation));
  }
  return 0;
}

// Copies at most kUnicodeStringMax - 1 code units and always writes the terminator after them.
void CopyName(NvUnicodeChar (&field)[kUnicodeStringMax], const std::u16string& text) {
  std::size_t n = std::min<std::size_t>(text.size(), kUnicodeStringMax - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  field[n] = u'\0';
}

// Tries the names PREFIX0.exe, PREFIX1.exe and so on, skipping names already in use without
// counting them, until count new profiles exist; e.g. with app-0.exe taken and count 2 it creates
// app-1.exe and app-2.exe. Each gets an application of the same name and one dword setting, and
// the session is saved once after the loop.
int AddProfiles(unsigned long count, const std::string& prefix) {
  Inspector in;
  if (int rc = in.Open()) return rc;
  // Allocated once and reused for every profile; each is reset with = {} before it is filled.
  auto profile = std::make_unique<NVDRS_PROFILE_V1>();
  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  unsigned long added = 0;
  for (unsigned long i = 0; added < count; ++i) {
    std::u16string name = platform::ToUtf16(prefix + std::to_string(i) + ".exe");
    *profile = {};
    profile->version = NVDRS_PROFILE_VER1;
    CopyName(profile->profileName, name);
    NvDRSProfileHandle h = nullptr;
    NvAPI_Status st = driver.CreateProfile(in.session(), profile.get(), &h);
    if (st == NVAPI_PROFILE_NAME_IN_USE) continue;
    if (st) return Fail("NvAPI_DRS_CreateProfile", st);
    *app = {};
    app->version = NVDRS_APPLICATION_VER_V1;
    CopyName(app->appName, name);
    CopyName(app->userFriendlyName, name);
    // An application name already in use elsewhere is tolerated; the profile still gets its
    // setting and is counted.
    if ((st = driver.CreateApplication(in.session(), h, app.get())) &&
        st != NVAPI_EXECUTABLE_ALREADY_IN_USE)
      return Fail("NvAPI_DRS_CreateApplication", st);
    *setting = {};
    setting->version = NVDRS_SETTING_VER1;
    setting->settingId = 0x10F9DC81;
    setting->currentValue.u32Value = 1;
    if ((st = driver.SetSetting(in.session(), h, setting.get())))
      return Fail("NvAPI_DRS_SetSetting", st);
    ++added;
  }
  if (NvAPI_Status st = driver.SaveSettings(in.session()))
    return Fail("NvAPI_DRS_SaveSettings", st);
  std::printf("added %lu profiles\n", added);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: drs-inspect [--json] list\n"
               "       drs-inspect [--json] show NAME\n"
               "       drs-inspect add-profiles N [PREFIX]\n");
  // Exit code 2 keeps usage errors apart from the 1 that Fail and Open return.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  std::vector<std::string> args;
  bool json = false;
  const auto& wide = platform::GetCommandLineArgs();
  for (std::size_t i = 1; i < wide.size(); ++i) {
    std::string a = platform::ToUtf8(wide[i]);
    if (a == "--json")
      json = true;
    else
      args.push_back(a);
  }
  // "--json" may appear anywhere among the arguments; add-profiles refuses it.
  if (args.size() == 1 && args[0] == "list") return List(json);
  if (args.size() == 2 && args[0] == "show") return Show(args[1], json);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "add-profiles" && !json) {
    char* end = nullptr;
    unsigned long n = std::strtoul(args[1].c_str(), &end, 10);
    // N must be non-empty, consist of digits only (*end is the first unparsed character, so "12x"
    // is refused) and be at most 1000000; "-1" wraps to a huge value in strtoul and is refused by
    // the bound.
    if (args[1].empty() || *end || n > 1000000) return Usage();
    return AddProfiles(n, args.size() == 3 ? args[2] : std::string("/bench/app-"));
  }
  return Usage();
}
