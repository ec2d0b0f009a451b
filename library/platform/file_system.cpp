// The parts of the file calls that are the same on every system: path
// spelling and time-stamp arithmetic.
#include "platform/file_system.h"

namespace platform {
namespace {

constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

}  // namespace

std::string NativePath(const char* path) {
  std::string native = path ? path : "";
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

FILETIME FileTimeFromUnixTicks(int64_t seconds, int64_t ticks) {
  int64_t all = (seconds + kUnixEpochInFileTimeSeconds) * kTicksPerSecond + ticks;
  if (all < 0) all = 0;
  return FILETIME{uint32_t(uint64_t(all) & 0xFFFFFFFFu), uint32_t(uint64_t(all) >> 32)};
}

FILETIME FileTimeFromUnix(int64_t seconds) { return FileTimeFromUnixTicks(seconds, 0); }

int64_t UnixFromFileTime(const FILETIME& time) {
  uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return int64_t(ticks / kTicksPerSecond) - kUnixEpochInFileTimeSeconds;
}

}  // namespace platform
