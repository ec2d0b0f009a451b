// The driver's short texts for its statuses.
#pragma once

#include "drivers/nvapi/nvapi_abi.h"

namespace nvapi::driver {

// ASCII, at most kShortStringMax - 1 characters, always terminated.
void WriteErrorMessage(NvAPI_Status status, char text[kShortStringMax]);

}  // namespace nvapi::driver
