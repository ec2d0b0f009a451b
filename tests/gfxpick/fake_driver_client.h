// The test side of the fake driver: its controls, resolved from the very
// library instance the program under test loads.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "drivers/nvapi/nvapi_abi.h"
#include "platform/dynamic_library.h"
#include "tests/gfxpick/fake_driver/fake_driver_control.h"
#include "tests/support/environment.h"

struct FakeDriver {
#define FAKE_DRIVER_MEMBER(result, name, args) result(*name) args = nullptr;
  FAKE_DRIVER_CONTROLS(FAKE_DRIVER_MEMBER)
#undef FAKE_DRIVER_MEMBER

  // Points the system folder at the fake and loads it.
  static FakeDriver Load() {
    SetEnvironment("ZN_SYSTEM_DIR", GFXPICK_FAKE_DRIVER_DIR);
    std::string path = std::string(GFXPICK_FAKE_DRIVER_DIR) + "/" + nvapi::kDriverLibraryName;
    platform::LibraryHandle library = platform::LoadLibraryA(path.c_str());
    if (!library) throw std::runtime_error("fake driver library missing: " + path);
    FakeDriver fake;
#define FAKE_DRIVER_RESOLVE(result, name, args) \
  fake.name = reinterpret_cast<decltype(fake.name)>(platform::GetProcAddress(library, #name));
    FAKE_DRIVER_CONTROLS(FAKE_DRIVER_RESOLVE)
#undef FAKE_DRIVER_RESOLVE
    return fake;
  }
};
