/*
 * Turns a driver status into the name of its constant and writes it into the caller's fixed buffer
 * of kShortStringMax bytes. A status the switch does not list is written as NVAPI_UNKNOWN_STATUS
 * followed by its number in parentheses.
 */
#include "drivers/nvapi/error_messages.h"

#include <cstdio>

namespace nvapi::driver {

// The switch only chooses a name and does not write anything. Every path then writes once, through
// snprintf bounded by kShortStringMax, so the text is always terminated. Each listed name is far
// shorter than the buffer.
void WriteErrorMessage(NvAPI_Status status, char text[kShortStringMax]) {
  const char* known = nullptr;
  switch (status) {
    case NVAPI_OK:
      known = "NVAPI_OK";
      break;
    case NVAPI_ERROR:
      known = "NVAPI_ERROR";
      break;
    case NVAPI_LIBRARY_NOT_FOUND:
      known = "NVAPI_LIBRARY_NOT_FOUND";
      break;
    case NVAPI_NO_IMPLEMENTATION:
      known = "NVAPI_NO_IMPLEMENTATION";
      break;
    case NVAPI_API_NOT_INITIALIZED:
      known = "NVAPI_API_NOT_INITIALIZED";
      break;
    case NVAPI_INVALID_ARGUMENT:
      known = "NVAPI_INVALID_ARGUMENT";
      break;
    case NVAPI_NVIDIA_DEVICE_NOT_FOUND:
      known = "NVAPI_NVIDIA_DEVICE_NOT_FOUND";
      break;
    case NVAPI_END_ENUMERATION:
      known = "NVAPI_END_ENUMERATION";
      break;
    case NVAPI_INVALID_HANDLE:
      known = "NVAPI_INVALID_HANDLE";
      break;
    case NVAPI_INCOMPATIBLE_STRUCT_VERSION:
      known = "NVAPI_INCOMPATIBLE_STRUCT_VERSION";
      break;
    case NVAPI_PROFILE_NOT_FOUND:
      known = "NVAPI_PROFILE_NOT_FOUND";
      break;
    case NVAPI_SETTING_NOT_FOUND:
      known = "NVAPI_SETTING_NOT_FOUND";
      break;
    case NVAPI_PROFILE_NAME_IN_USE:
      known = "NVAPI_PROFILE_NAME_IN_USE";
      break;
    case NVAPI_EXECUTABLE_ALREADY_IN_USE:
      known = "NVAPI_EXECUTABLE_ALREADY_IN_USE";
      break;
    case NVAPI_SETTING_TYPE_MISMATCH:
      known = "NVAPI_SETTING_TYPE_MISMATCH";
      break;
    case NVAPI_PROFILE_NOT_REMOVABLE:
      known = "NVAPI_PROFILE_NOT_REMOVABLE";
      break;
    case NVAPI_PROFILE_CHANGED_SINCE_LOAD:
      known = "NVAPI_PROFILE_CHANGED_SINCE_LOAD";
      break;
    case NVAPI_NOT_A_SETTINGS_DATABASE:
      known = "NVAPI_NOT_A_SETTINGS_DATABASE";
      break;
  }
  // For an unlisted status such as -42, the text is "NVAPI_UNKNOWN_STATUS (-42)". Even the longest
  // int, with its 11 characters, gives 34 bytes with the terminator, which fits well inside the 64
  // bytes.
  if (known)
    std::snprintf(text, kShortStringMax, "%s", known);
  else
    std::snprintf(text, kShortStringMax, "NVAPI_UNKNOWN_STATUS (%d)", static_cast<int>(status));
}

}  // namespace nvapi::driver
