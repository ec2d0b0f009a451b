// The calling thread's last-error code, as the platform's operations leave it.
#pragma once

namespace platform {

constexpr unsigned long ERROR_SUCCESS = 0;
constexpr unsigned long ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned long ERROR_INVALID_HANDLE = 6;
constexpr unsigned long ERROR_ALREADY_EXISTS = 183;
constexpr unsigned long ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr unsigned long ERROR_CANCELLED = 1223;

unsigned long GetLastError();
void SetLastError(unsigned long code);

}  // namespace platform
