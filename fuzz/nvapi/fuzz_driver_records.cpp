// Random sequences of driver operations with random record contents,
// version words, counts and handles, in one session on a temporary
// database. The records are heap blocks of their exact size, so a read or
// write past a record is caught.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/nvapi/nvapi_abi.h"

// The driver's entry point, linked into this fuzzer.
extern "C" void* nvapi_QueryInterface(nvapi::NvU32 id);

namespace {

using namespace nvapi;

template <typename Fn>
Fn Get(Op op) {
  // Looks the operation up on every call and casts it to the typedef given.
  return reinterpret_cast<Fn>(nvapi_QueryInterface(static_cast<NvU32>(op)));
}

// Set once per process; the same database carries over from one input to the next.
std::string g_db;

void RemoveDatabase() {
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((g_db + suffix).c_str());
}

// One time in eight the version is a random word, one in eight it is one past the right value, and
// otherwise it is the right one, so most calls get past the version check. With the input used up,
// the range yields 0 and the word is 0.
NvU32 Version(FuzzedDataProvider& in, NvU32 right) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return in.ConsumeIntegral<NvU32>();
    case 1:
      return right + 1;
    default:
      return right;
  }
}

// A text field: some units from the input, then (usually) a terminator.
void FillField(FuzzedDataProvider& in, NvUnicodeChar (&field)[kUnicodeStringMax]) {
  // Fewer units arrive when the input runs short, since ConsumeBytes returns only what remains.
  std::size_t units = in.ConsumeIntegralInRange<std::size_t>(0, kUnicodeStringMax);
  // Seven fields in eight get a terminator.
  bool terminate = in.ConsumeIntegralInRange<int>(0, 7) != 0;
  std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(units * 2);
  if (!bytes.empty()) std::memcpy(field, bytes.data(), bytes.size());
  std::size_t n = bytes.size() / 2;
  // When n equals kUnicodeStringMax the field is full and unterminated either way.
  if (n < kUnicodeStringMax && terminate) field[n] = 0;
  // Padding with 'z' keeps a zero left by the earlier memset from ending the field.
  if (n < kUnicodeStringMax && !terminate) std::fill(field + n, field + kUnicodeStringMax, u'z');
}

NvU32 SettingId(FuzzedDataProvider& in) {
  static const NvU32 kIds[] = {0x10F9DC80, 0x10F9DC81, 0x10F9DC84, 0x00A879CF, 0x00E00001};
  // Half the time one of five fixed ids, so operations keep meeting the same settings; otherwise
  // any 32-bit id.
  return in.ConsumeBool() ? kIds[in.ConsumeIntegralInRange<int>(0, 4)]
                          : in.ConsumeIntegral<NvU32>();
}

}  // namespace

// One temporary database per process; sessions are opened per input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/fuzz-nvapi-XXXXXX";
  if (!::mkdtemp(dir)) std::abort();
  g_db = std::string(dir) + "/driver.db";
  ::setenv("GFXPICK_DRIVER_DB", g_db.c_str(), 1);
  ::unsetenv("GFXPICK_DRIVER_FAULTS");
  if (Get<NvAPI_Initialize_t>(Op::Initialize)() != NVAPI_OK) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static unsigned runs = 0;
  if (++runs % 500 == 0) RemoveDatabase();  // saved profiles pile up otherwise
  FuzzedDataProvider in(data, size);
  auto createSession = Get<NvAPI_DRS_CreateSession_t>(Op::DRS_CreateSession);
  auto destroySession = Get<NvAPI_DRS_DestroySession_t>(Op::DRS_DestroySession);
  NvDRSSessionHandle s = nullptr;
  // Session creation on this fuzzer's own database must succeed.
  if (createSession(&s) != NVAPI_OK) std::abort();
  // The load result is ignored; the operations run either way.
  Get<NvAPI_DRS_LoadSettings_t>(Op::DRS_LoadSettings)(s);

  // Starts with a null handle and the session handle used as a profile handle. Profiles that are
  // created or enumerated are added later.
  std::vector<NvDRSProfileHandle> profiles = {nullptr, reinterpret_cast<NvDRSProfileHandle>(s)};
  // One pick in sixteen is a random pointer-sized value; otherwise it is one of the handles
  // gathered so far.
  auto pick = [&]() -> NvDRSProfileHandle {
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
      return reinterpret_cast<NvDRSProfileHandle>(in.ConsumeIntegral<std::uintptr_t>());
    return profiles[in.ConsumeIntegralInRange<std::size_t>(0, profiles.size() - 1)];
  };
  for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
      case 0: {
        auto rec = std::make_unique<NVDRS_PROFILE_V1>();
        // Zeroed first, so fields not set below are 0 rather than leftover heap bytes.
        std::memset(rec.get(), 0, sizeof *rec);
        rec->version = Version(in, NVDRS_PROFILE_VER1);
        FillField(in, rec->profileName);
        rec->gpuSupport = in.ConsumeIntegral<NvU32>();
        NvDRSProfileHandle p = nullptr;
        // Only a handle the driver accepted is kept for later picks.
        if (Get<NvAPI_DRS_CreateProfile_t>(Op::DRS_CreateProfile)(s, rec.get(), &p) == NVAPI_OK)
          profiles.push_back(p);
        break;
      }
      case 1: {
        auto rec = std::make_unique<NVDRS_APPLICATION_V1>();
        std::memset(rec.get(), 0, sizeof *rec);
        rec->version = Version(in, NVDRS_APPLICATION_VER_V1);
        rec->isPredefined = in.ConsumeIntegral<NvU32>();
        FillField(in, rec->appName);
        if (in.ConsumeBool()) FillField(in, rec->userFriendlyName);
        if (in.ConsumeBool()) FillField(in, rec->launcher);
        Get<NvAPI_DRS_CreateApplication_t>(Op::DRS_CreateApplication)(s, pick(), rec.get());
        break;
      }
      case 2: {
        auto rec = std::make_unique<NVDRS_SETTING_V1>();
        std::memset(rec.get(), 0, sizeof *rec);
        rec->version = Version(in, NVDRS_SETTING_VER1);
        rec->settingId = SettingId(in);
        rec->settingType = in.ConsumeIntegralInRange<NvU32>(0, 5);
        rec->settingLocation = in.ConsumeIntegral<NvU32>();
        // Types at or above NVDRS_STRING_TYPE get a text value; the rest get a binary value.
        if (rec->settingType >= NVDRS_STRING_TYPE) {
          FillField(in, rec->currentValue.wszValue);
        } else {
          // Half the time the length is within two of kBinaryDataMax, otherwise any 32-bit value.
          // It is independent of the bytes actually copied.
          rec->currentValue.binaryValue.valueLength =
              in.ConsumeBool() ? in.ConsumeIntegralInRange<NvU32>(0, kBinaryDataMax + 2)
                               : in.ConsumeIntegral<NvU32>();
          auto bytes = in.ConsumeBytes<std::uint8_t>(
              in.ConsumeIntegralInRange<std::size_t>(0, kBinaryDataMax));
          if (!bytes.empty())
            std::memcpy(rec->currentValue.binaryValue.valueData, bytes.data(), bytes.size());
        }
        Get<NvAPI_DRS_SetSetting_t>(Op::DRS_SetSetting)(s, pick(), rec.get());
        break;
      }
      case 3: {
        // Arrays of 1 to 12 records with only the first one versioned. count may be 0, and start
        // may lie far past the end.
        NvU32 capacity = in.ConsumeIntegralInRange<NvU32>(1, 12);
        auto recs = std::make_unique<NVDRS_SETTING_V1[]>(capacity);
        recs[0].version = Version(in, NVDRS_SETTING_VER1);
        NvU32 count = in.ConsumeIntegralInRange<NvU32>(0, capacity);
        NvU32 start = in.ConsumeBool() ? in.ConsumeIntegralInRange<NvU32>(0, 12)
                                       : in.ConsumeIntegral<NvU32>();
        Get<NvAPI_DRS_EnumSettings_t>(Op::DRS_EnumSettings)(s, pick(), start, &count, recs.get());
        // The driver may lower count but must never report more records than the array holds.
        if (count > capacity) std::abort();
        break;
      }
      case 4: {
        auto rec = std::make_unique<NVDRS_PROFILE_V1>();
        // Filled with 0xCD, so a name the driver leaves unwritten has no terminator and the check
        // below aborts.
        std::memset(rec.get(), 0xCD, sizeof *rec);
        rec->version = Version(in, NVDRS_PROFILE_VER1);
        if (Get<NvAPI_DRS_GetProfileInfo_t>(Op::DRS_GetProfileInfo)(s, pick(), rec.get()) ==
                NVAPI_OK &&
            std::find(rec->profileName, rec->profileName + kUnicodeStringMax, 0) ==
                rec->profileName + kUnicodeStringMax)
          std::abort();  // a name handed out must be terminated
        break;
      }
      case 5:
        Get<NvAPI_DRS_DeleteProfileSetting_t>(Op::DRS_DeleteProfileSetting)(s, pick(),
                                                                            SettingId(in));
        break;
      case 6:
        Get<NvAPI_DRS_DeleteProfile_t>(Op::DRS_DeleteProfile)(s, pick());
        break;
      case 7: {
        NvDRSProfileHandle p = nullptr;
        // A successful enumeration adds its handle for later operations.
        if (Get<NvAPI_DRS_EnumProfiles_t>(Op::DRS_EnumProfiles)(
                s, in.ConsumeIntegralInRange<NvU32>(0, 8), &p) == NVAPI_OK)
          profiles.push_back(p);
        break;
      }
      case 8: {
        NvU32 capacity = in.ConsumeIntegralInRange<NvU32>(1, 3);
        auto recs = std::make_unique<NVDRS_APPLICATION_V1[]>(capacity);
        recs[0].version = Version(in, NVDRS_APPLICATION_VER_V1);
        NvU32 count = in.ConsumeIntegralInRange<NvU32>(0, capacity);
        Get<NvAPI_DRS_EnumApplications_t>(Op::DRS_EnumApplications)(
            s, pick(), in.ConsumeIntegralInRange<NvU32>(0, 3), &count, recs.get());
        break;
      }
      case 9:
        // Saves only one time in four.
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
          Get<NvAPI_DRS_SaveSettings_t>(Op::DRS_SaveSettings)(s);
        break;
      case 10: {
        // For any status value, the message must hold a NUL within kShortStringMax bytes.
        char text[kShortStringMax];
        Get<NvAPI_GetErrorMessage_t>(Op::GetErrorMessage)(in.ConsumeIntegral<NvAPI_Status>(), text);
        if (!std::memchr(text, 0, sizeof text)) std::abort();
        break;
      }
      case 11: {
        char text[64];
        // A success must leave a NUL within the first size bytes, so a success with size 0 aborts
        // too, since memchr over zero bytes finds nothing.
        NvU32 size = in.ConsumeIntegralInRange<NvU32>(0, sizeof text);
        NvAPI_Status st = Get<NvAPI_DRS_GetLastFileError_t>(Op::DRS_GetLastFileError)(text, size);
        if (st == NVAPI_OK && !std::memchr(text, 0, size)) std::abort();
        break;
      }
    }
  }
  // The session must close cleanly after any sequence of operations.
  if (destroySession(s) != NVAPI_OK) std::abort();
  return 0;
}
