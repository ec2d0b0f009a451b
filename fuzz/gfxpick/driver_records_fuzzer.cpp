// The configurator against a driver whose every answer comes from the fuzz
// input: the mode flags and the executable path first, then the statuses and
// records the driver hands back (see record_driver/).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfxpick/profile_configurator.h"
#include "platform/dynamic_library.h"

namespace {
using SetInputFn = void (*)(const std::uint8_t*, std::size_t);
SetInputFn setInput = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("ZN_SYSTEM_DIR", GFXPICK_RECORD_DRIVER_DIR, 1);
  ::unsetenv("ZN_DEBUG_OUTPUT");  // the traces are formatted, then dropped
  // Every run takes the driver-session lock: a named mutex of the fuzzer's own.
  static char kernelDir[] = "/tmp/fuzz_driver_records_XXXXXX";
  if (!::mkdtemp(kernelDir)) std::abort();
  ::setenv("ZN_KERNEL_DIR", kernelDir, 1);
  std::atexit([] { ::rmdir(kernelDir); });  // emptied by the mutex's last close
  std::string path = std::string(GFXPICK_RECORD_DRIVER_DIR) + "/nvapi.dll";
  platform::LibraryHandle library = platform::LoadLibraryA(path.c_str());
  if (library)
    setInput =
        reinterpret_cast<SetInputFn>(platform::GetProcAddress(library, "record_driver_SetInput"));
  if (!setInput) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::uint8_t flags = data[0];
  std::size_t pathLength = ((std::size_t(data[1]) << 8) | data[2]) % 4200;
  if (3 + pathLength > size) pathLength = size - 3;
  std::string path(reinterpret_cast<const char*>(data + 3), pathLength);
  // A path from the command line never holds a NUL byte.
  for (char& c : path)
    if (c == '\0') c = 'x';
  CommandLineInfo info;
  info.power = flags & 1;
  info.integrated = flags & 2;
  info.optimize = flags & 4;
  info.removeProfile = flags & 8;
  info.executablePath = path.c_str();
  setInput(data + 3 + pathLength, size - 3 - pathLength);
  ConfigureGraphicsProfile(info);
  return 0;
}
