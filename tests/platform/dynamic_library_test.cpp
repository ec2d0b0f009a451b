/*
 * Tests how Windows library names map to shared-object paths, and that loading and lookup fail
 * with null or false.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/environment.h"

namespace {

TEST(DynamicLibrary, MapsWindowsNames) {
  SetEnvironment("ZN_SYSTEM_DIR", "/opt/sys/");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"nvapi.dll", "/opt/sys/libnvapi.so"},
      {"QsSettings.dll", "/opt/sys/libQsSettings.so"},
      {"ZezaVidazi.DLL", "/opt/sys/libZezaVidazi.so"},
      {"libintl-8.dll", "/opt/sys/libintl-8.so"},
      {"C:\\Windows\\System32\\nvapi.dll", "C:/Windows/System32/libnvapi.so"},
      {"/usr/lib/x/znres.dll", "/usr/lib/x/libznres.so"},
      {"plain", "/opt/sys/libplain.so"},
  };
  // A bare name is joined to ZN_SYSTEM_DIR without a doubled slash and gains a lib prefix unless
  // it already has one. A .dll suffix of any case becomes .so. A name with a folder keeps that
  // folder, with its backslashes turned into slashes.
  for (const auto& c : cases) EXPECT_EQ(platform::MapLibraryName(c.in), c.out) << c.in;
  UnsetEnvironment("ZN_SYSTEM_DIR");
}

TEST(DynamicLibrary, MissingLibraryGivesNull) {
  SetEnvironment("ZN_SYSTEM_DIR", "/nonexistent-folder");
  EXPECT_EQ(platform::LoadLibraryA("nvapi.dll"), nullptr);
  EXPECT_EQ(platform::LoadLibraryA(""), nullptr);
  EXPECT_EQ(platform::GetProcAddress(nullptr, "x"), nullptr);
  EXPECT_FALSE(platform::FreeLibrary(nullptr));
  UnsetEnvironment("ZN_SYSTEM_DIR");
}

}  // namespace
