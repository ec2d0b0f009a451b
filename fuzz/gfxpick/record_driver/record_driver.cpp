// A driver library for the fuzz target: every status and every record it
// hands back comes from the fuzz input, byte for byte, so that the
// configurator meets unterminated names, counts larger than the array it
// offered, oversized binary lengths and arbitrary failures.
#include <cstdint>
#include <cstring>

#include "drivers/nvapi/nvapi_abi.h"

using namespace nvapi;

namespace {

// The input handed over by record_driver_SetInput and the read position in it. Every stub below
// draws its answers from here in call order, so the input's bytes map onto the configurator's
// calls one after another.
const std::uint8_t* input = nullptr;
std::size_t inputSize = 0;
std::size_t cursor = 0;
// Counts successful EnumProfiles calls since the last SetInput. The list is capped at 64 profiles
// per input.
unsigned profilesListed = 0;
// Its address is the handle for every session and profile handed out. Its value is not read here.
int token;

// Past the end of the input every read yields 0, so a short input still gives each call a definite
// answer.
std::uint8_t Byte() { return cursor < inputSize ? input[cursor++] : 0; }

// Four bytes, most significant first: bytes 01 02 03 04 give 0x01020304. Missing bytes count as 0.
NvU32 Word() {
  NvU32 value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
  return value;
}

// Mostly success; now and then one of the driver's failures.
NvAPI_Status Status() {
  // Bytes 0 to 223 mean success, and so does running out of input. Bytes 224 to 255 map to
  // statuses -1 down to -32; for example, 230 gives 223 - 230 = -7.
  std::uint8_t b = Byte();
  return b < 224 ? NVAPI_OK : NvAPI_Status(223 - int(b));
}

// The first byte is the length in UTF-16 units, and each unit is read as two bytes, high first. No
// terminator is written, so after the given units the field keeps whatever it held before.
void FillName(NvUnicodeChar* field) {
  std::uint8_t length = Byte();
  if (length == 255) {  // no terminator at all
    // Fills the whole field with values from 0xD800 upward, so no unit is 0 and a reader looking
    // for a terminator has to stop at the field's end.
    for (int i = 0; i < kUnicodeStringMax; ++i) field[i] = NvUnicodeChar(0xD800 + (i & 0x7FF));
    return;
  }
  for (int i = 0; i < length; ++i) field[i] = NvUnicodeChar((Byte() << 8) | Byte());
}

NvAPI_Status Initialize() { return NVAPI_OK; }

NvAPI_Status GetErrorMessage(NvAPI_Status, char text[kShortStringMax]) {
  // Every character has bit 0x20 set, so none is NUL and the message has no terminator within its
  // kShortStringMax bytes.
  for (int i = 0; i < kShortStringMax; ++i) text[i] = char(Byte() | 0x20);
  return Status();
}

// The handle is written even when the drawn status is a failure.
NvAPI_Status CreateSession(NvDRSSessionHandle* session) {
  *session = reinterpret_cast<NvDRSSessionHandle>(&token);
  return Status();
}

NvAPI_Status SessionOnly(NvDRSSessionHandle) { return Status(); }

// The requested index is ignored: every success hands out the same handle. A failed status returns
// before *profile is written.
NvAPI_Status EnumProfiles(NvDRSSessionHandle, NvU32, NvDRSProfileHandle* profile) {
  NvAPI_Status status = Status();
  if (status != NVAPI_OK) return status;
  // Past the input, the list ends.
  if (cursor >= inputSize || ++profilesListed > 64) return NVAPI_END_ENUMERATION;
  *profile = reinterpret_cast<NvDRSProfileHandle>(&token);
  return NVAPI_OK;
}

// The status is drawn first, but the record is filled either way, so the name and counts are
// written even on a failure.
NvAPI_Status GetProfileInfo(NvDRSSessionHandle, NvDRSProfileHandle, NVDRS_PROFILE_V1* info) {
  NvAPI_Status status = Status();
  FillName(info->profileName);
  std::uint8_t settings = Byte();
  // A byte of 255 gives 0xFFFFFFFF, 254 gives 5000, and any other byte its value mod 16; for
  // example, 37 gives 5.
  info->numOfSettings = settings == 255 ? 0xFFFFFFFFu : settings == 254 ? 5000u : settings % 16;
  info->numOfApps = Byte();
  return status;
}

NvAPI_Status CreateProfile(NvDRSSessionHandle, NVDRS_PROFILE_V1*, NvDRSProfileHandle* profile) {
  *profile = reinterpret_cast<NvDRSProfileHandle>(&token);
  return Status();
}

NvAPI_Status CreateApplication(NvDRSSessionHandle, NvDRSProfileHandle, NVDRS_APPLICATION_V1*) {
  return Status();
}

NvAPI_Status ProfileOnly(NvDRSSessionHandle, NvDRSProfileHandle) { return Status(); }

NvAPI_Status EnumSettings(NvDRSSessionHandle, NvDRSProfileHandle, NvU32, NvU32* count,
                          NVDRS_SETTING_V1* settings) {
  NvAPI_Status status = Status();
  // offered is the caller's count on entry. At most 16 records are filled, and fewer if the caller
  // offered fewer.
  NvU32 offered = *count;
  NvU32 filled = offered < 16 ? offered : 16;
  for (NvU32 i = 0; i < filled; ++i) {
    NVDRS_SETTING_V1& s = settings[i];
    FillName(s.settingName);
    std::uint8_t kind = Byte();
    // Bit 0 picks the fixed id, otherwise four bytes are read. Bits 1-2 give the type, bit 3 the
    // location and bit 4 the predefined flag. For example, kind 43 gives the fixed id, type 1,
    // location 1 and flag 0, and its bit 5 makes the value 1.
    s.settingId = (kind & 1) ? 0x10F9DC81 : Word();
    s.settingType = (kind >> 1) & 3;
    s.settingLocation = (kind >> 3) & 1;
    s.isCurrentPredefined = (kind >> 4) & 1;
    if (s.settingType == NVDRS_BINARY_TYPE) {
      // The length comes from four bytes of its own, independent of how many data bytes follow.
      s.currentValue.binaryValue.valueLength = Word();
      std::uint8_t bytes = Byte();
      for (int b = 0; b < bytes; ++b) s.currentValue.binaryValue.valueData[b] = Byte();
    } else {
      s.currentValue.u32Value = (kind & 32) ? 1 : Word();
    }
  }
  // A final byte of 200 or more reports offered plus that byte; for example, offered 4 and byte
  // 210 give 214. Any other byte reports the filled count.
  std::uint8_t reported = Byte();
  *count = reported >= 200 ? offered + reported : filled;
  return status;
}

NvAPI_Status SetSetting(NvDRSSessionHandle, NvDRSProfileHandle, NVDRS_SETTING_V1*) {
  return Status();
}

NvAPI_Status DeleteProfileSetting(NvDRSSessionHandle, NvDRSProfileHandle, NvU32) {
  return Status();
}

}  // namespace

#define RECORD_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

// Must be called before each run: it resets the cursor and the profile count so each input replays
// from its first byte. Only the pointer is kept, so the data must stay alive while the
// configurator runs.
RECORD_DRIVER_EXPORT void record_driver_SetInput(const std::uint8_t* data, std::size_t size) {
  input = data;
  inputSize = size;
  cursor = 0;
  profilesListed = 0;
}

// Maps each operation id to its stub. Operations that take only a handle share SessionOnly or
// ProfileOnly, and ids with no case here get null.
RECORD_DRIVER_EXPORT void* nvapi_QueryInterface(NvU32 id) {
  switch (Op(id)) {
    case Op::Initialize:
      return reinterpret_cast<void*>(&Initialize);
    case Op::GetErrorMessage:
      return reinterpret_cast<void*>(&GetErrorMessage);
    case Op::DRS_CreateSession:
      return reinterpret_cast<void*>(&CreateSession);
    case Op::DRS_LoadSettings:
    case Op::DRS_SaveSettings:
    case Op::DRS_DestroySession:
      return reinterpret_cast<void*>(&SessionOnly);
    case Op::DRS_EnumProfiles:
      return reinterpret_cast<void*>(&EnumProfiles);
    case Op::DRS_GetProfileInfo:
      return reinterpret_cast<void*>(&GetProfileInfo);
    case Op::DRS_CreateProfile:
      return reinterpret_cast<void*>(&CreateProfile);
    case Op::DRS_CreateApplication:
      return reinterpret_cast<void*>(&CreateApplication);
    case Op::DRS_DeleteProfile:
      return reinterpret_cast<void*>(&ProfileOnly);
    case Op::DRS_EnumSettings:
      return reinterpret_cast<void*>(&EnumSettings);
    case Op::DRS_SetSetting:
      return reinterpret_cast<void*>(&SetSetting);
    case Op::DRS_DeleteProfileSetting:
      return reinterpret_cast<void*>(&DeleteProfileSetting);
    default:
      return nullptr;
  }
}
