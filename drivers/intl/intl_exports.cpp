// "libintl-8.dll" here: the four gettext functions the library binds,
// forwarded to the C library, which carries gettext on this platform.
//
// This library defines the very names it forwards to, so a plain call could
// bind back to itself; the C library's functions are looked up in the C
// library explicitly.
#include <dlfcn.h>
#include <gnu/lib-names.h>

#include "drivers/module_export.h"

#define ZN_INTL_EXPORT ZN_MODULE_EXPORT

namespace {

using BindTextDomainFn = char* (*)(const char*, const char*);
using TextDomainFn = char* (*)(const char*);
using GettextFn = char* (*)(const char*);
using DgettextFn = char* (*)(const char*, const char*);

struct CLibraryGettext {
  BindTextDomainFn bindtextdomain = nullptr;
  TextDomainFn textdomain = nullptr;
  GettextFn gettext = nullptr;
  DgettextFn dgettext = nullptr;

  CLibraryGettext() {
    // Already loaded in every process; this only takes a handle to it.
    void* libc = ::dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD);
    if (!libc) return;
    bindtextdomain = reinterpret_cast<BindTextDomainFn>(::dlsym(libc, "bindtextdomain"));
    textdomain = reinterpret_cast<TextDomainFn>(::dlsym(libc, "textdomain"));
    gettext = reinterpret_cast<GettextFn>(::dlsym(libc, "gettext"));
    dgettext = reinterpret_cast<DgettextFn>(::dlsym(libc, "dgettext"));
    ::dlclose(libc);
  }
};

const CLibraryGettext& C() {
  static const CLibraryGettext functions;
  return functions;
}

}  // namespace

ZN_INTL_EXPORT char* bindtextdomain(const char* domain, const char* folder) {
  return C().bindtextdomain ? C().bindtextdomain(domain, folder) : nullptr;
}

ZN_INTL_EXPORT char* textdomain(const char* domain) {
  return C().textdomain ? C().textdomain(domain) : nullptr;
}

// Without the C library's function the text stays untranslated.
ZN_INTL_EXPORT char* gettext(const char* text) {
  return C().gettext ? C().gettext(text) : const_cast<char*>(text);
}

ZN_INTL_EXPORT char* dgettext(const char* domain, const char* text) {
  return C().dgettext ? C().dgettext(domain, text) : const_cast<char*>(text);
}
