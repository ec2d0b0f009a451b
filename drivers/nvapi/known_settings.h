// The settings this driver knows by name, with the type each must have.
#pragma once

#include "drivers/nvapi/nvapi_abi.h"

namespace nvapi::driver {

struct KnownSetting {
  NvU32 id;
  const char* name;
  NvU32 type;
};

// Null for a setting id the driver has no name for.
const KnownSetting* FindKnownSetting(NvU32 id);

}  // namespace nvapi::driver
