// The gettext library: loaded by its Windows name, four functions resolved,
// and each forwards to the C library's gettext.
#include <gtest/gtest.h>
#include <libintl.h>

#include "binding_test_support.h"
#include "platform/dynamic_library.h"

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

}  // namespace
