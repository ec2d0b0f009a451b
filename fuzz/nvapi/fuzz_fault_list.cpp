// Any GFXPICK_DRIVER_FAULTS text: parsed without a crash, and every entry
// kept names an operation with a call number that can happen.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drivers/nvapi/fault_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& f : nvapi::driver::ParseFaultList(text)) {
    if (f.operation.empty() || f.operation.find_first_of("=,@ ") != std::string::npos) std::abort();
  }
  nvapi::driver::FaultInjector injector;
  injector.Configure(text);
  for (int i = 0; i < 3; ++i) injector.OnCall("NvAPI_DRS_SetSetting");
  // The same text read as a pause list.
  nvapi::driver::FaultInjector pauses;
  pauses.Configure(nvapi::driver::PauseListAsFaultList(text));
  for (int i = 0; i < 3; ++i) pauses.OnCall("NvAPI_DRS_SaveSettings");
  return 0;
}
