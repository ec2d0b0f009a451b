// The gettext library: loaded by its Windows name, four functions resolved,
// and each forwards to the C library's gettext.
#include <gtest/gtest.h>
#include <libintl.h>

#include "binding_test_support.h"
#include "platform/dynamic_library.h"
#include "qs_string/localisation.h"

namespace {

using namespace binding_test;

using BindTextDomainFn = char* (*)(const char*, const char*);
using TextDomainFn = char* (*)(const char*);
using GettextFn = char* (*)(const char*);
using DgettextFn = char* (*)(const char*, const char*);

TEST(IntlLibrary, LoadsAndForwardsToTheCLibrary) {
  ScopedSystemDir system(RealLibraries());
  platform::LibraryHandle intl = platform::LoadLibraryA("libintl-8.dll");
  ASSERT_NE(intl, nullptr);
  auto bind = reinterpret_cast<BindTextDomainFn>(platform::GetProcAddress(intl, "bindtextdomain"));
  auto domain = reinterpret_cast<TextDomainFn>(platform::GetProcAddress(intl, "textdomain"));
  auto get = reinterpret_cast<GettextFn>(platform::GetProcAddress(intl, "gettext"));
  auto dget = reinterpret_cast<DgettextFn>(platform::GetProcAddress(intl, "dgettext"));
  ASSERT_NE(bind, nullptr);
  ASSERT_NE(domain, nullptr);
  ASSERT_NE(get, nullptr);
  ASSERT_NE(dget, nullptr);

  // State set through the library is the C library's own.
  EXPECT_STREQ(domain("zn-intl-test"), "zn-intl-test");
  EXPECT_STREQ(::textdomain(nullptr), "zn-intl-test");
  EXPECT_STREQ(bind("zn-intl-test", "/tmp/zn-intl-catalogue"), "/tmp/zn-intl-catalogue");
  EXPECT_STREQ(::bindtextdomain("zn-intl-test", nullptr), "/tmp/zn-intl-catalogue");

  // Without a catalogue a text comes back as itself.
  const char* text = "Language Mode";
  EXPECT_EQ(get(text), text);
  EXPECT_EQ(dget("zn-no-such-domain", text), text);
  EXPECT_TRUE(platform::FreeLibrary(intl));
}

// A module's exports are its own: names that only its dependencies (the C
// library) define are not found through it.
TEST(IntlLibrary, OnlyTheModulesOwnExportsAreFound) {
  ScopedSystemDir system(RealLibraries());
  for (const char* library : {"libintl-8.dll", "ZezaVidazi.dll", "QsSettings.dll"}) {
    platform::LibraryHandle module = platform::LoadLibraryA(library);
    ASSERT_NE(module, nullptr) << library;
    for (const char* foreign : {"malloc", "printf", "dlopen"})
      EXPECT_EQ(platform::GetProcAddress(module, foreign), nullptr) << library << " " << foreign;
    EXPECT_TRUE(platform::FreeLibrary(module));
  }
  platform::LibraryHandle hooks = platform::LoadLibraryA("ZezaVidazi.dll");
  EXPECT_NE(platform::GetProcAddress(hooks, "HookRegister"), nullptr);
  platform::FreeLibrary(hooks);

  system.Point(IncompleteLibraries());
  platform::LibraryHandle intl = platform::LoadLibraryA("libintl-8.dll");
  ASSERT_NE(intl, nullptr);
  EXPECT_NE(platform::GetProcAddress(intl, "gettext"), nullptr);
  EXPECT_EQ(platform::GetProcAddress(intl, "dgettext"), nullptr);
  EXPECT_TRUE(platform::FreeLibrary(intl));
}

// A gettext library lacking one of the four functions counts as missing.
TEST(IntlLibrary, LibraryLackingDgettextIsNotBound) {
  ScopedSystemDir system(IncompleteLibraries());
  qsTranslator translator;
  EXPECT_FALSE(translator.EnsureLoaded());
  EXPECT_FALSE(translator.loaded);
  EXPECT_EQ(translator.Attempts(), 1);
  const char* text = "Language Mode";
  EXPECT_EQ(translator.Translate(text), text);
}

}  // namespace
