// Shared fixture of the driver tests: the real module loaded through the
// platform layer, a temporary database per test, record helpers, and
// child processes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/nvapi/driver_client.h"
#include "tests/support/processes.h"

namespace nvapi::testing {

constexpr NvU32 kRenderingMode = 0x10F9DC81;  // SHIM_RENDERING_MODE_ID
constexpr NvU32 kMcCompat = 0x10F9DC80;       // SHIM_MCCOMPAT_ID
constexpr NvU32 kVsyncMode = 0x00A879CF;      // VSYNCMODE_ID

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

class DriverTest : public ::testing::Test {
 protected:
  // Loaded once per process and initialised.
  static DriverClient& Driver();

  void SetUp() override;
  void TearDown() override;

  NvDRSSessionHandle OpenSession(bool load = true);
  void CloseSession(NvDRSSessionHandle s);
  // Null when no profile has that name (ASCII case ignored).
  NvDRSProfileHandle FindProfile(NvDRSSessionHandle s, const std::string& name);
  NvAPI_Status CreateProfile(NvDRSSessionHandle s, const std::string& name,
                             NvDRSProfileHandle* out);
  NvAPI_Status CreateApplication(NvDRSSessionHandle s, NvDRSProfileHandle p,
                                 const std::string& name);
  NvAPI_Status SetDword(NvDRSSessionHandle s, NvDRSProfileHandle p, NvU32 id, NvU32 value);
  std::unique_ptr<NVDRS_PROFILE_V1> Info(NvDRSSessionHandle s, NvDRSProfileHandle p);
  // All settings, sized from numOfSettings and read in one call.
  std::vector<NVDRS_SETTING_V1> Settings(NvDRSSessionHandle s, NvDRSProfileHandle p);
  std::vector<std::string> ProfileNames(NvDRSSessionHandle s);
  // A single integer (or text) from the database file itself.
  long long QueryInt(const std::string& sql);
  std::string QueryText(const std::string& sql);
  // Writes to the database file behind the driver's back.
  void Execute(const std::string& sql);

  ProcessResult Run(const std::vector<std::string>& argv);
  ProcessId Spawn(const std::vector<std::string>& argv, const std::string& outFile);
  static int Wait(ProcessId pid);

  std::string dir_;
  std::string db_;

 private:
  std::vector<NvDRSSessionHandle> sessions_;
};

std::string Utf8(const NvUnicodeChar* field);
void CopyName(NvUnicodeChar (&field)[kUnicodeStringMax], const std::string& utf8);
const NVDRS_SETTING_V1* FindSetting(const std::vector<NVDRS_SETTING_V1>& all, NvU32 id);

}  // namespace nvapi::testing
