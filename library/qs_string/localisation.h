// How the user interface speaks: translation through the gettext library
// when it is present, and the language mode.
#pragma once

#include <cstdint>

#include "include/singleton.h"
#include "platform/dynamic_library.h"
#include "qs_string/qs_string.h"

class qsTranslator {
 public:
  using BindTextDomainFn = char* (*)(const char* domain, const char* folder);
  using TextDomainFn = char* (*)(const char* domain);
  using GetTextFn = char* (*)(const char* text);
  using DGetTextFn = char* (*)(const char* domain, const char* text);

  // True once the gettext library is bound; at most 21 load attempts are
  // made in a process.
  bool EnsureLoaded();
  const char* Translate(const char* text);

  int32_t Attempts() const { return attempts; }

  qsString domain;
  platform::LibraryHandle module = nullptr;
  bool loaded = false;
  int32_t attempts = 0;
  BindTextDomainFn bindtextdomain = nullptr;
  TextDomainFn textdomain = nullptr;
  GetTextFn gettext = nullptr;
  DGetTextFn dgettext = nullptr;
};

// The translation of an English user-interface text, or the text itself.
const char* Translate(const char* text);

// The effective language code and its language part; see the language mode
// rules in docs/architecture.md. A non-null mode replaces the one from the
// start-up settings file.
bool GetLanguageMode(qsString& language, qsString& base, const char* mode);

// The platform locale's country code, language code and language name.
void GetWindowsLocaleNames(qsString& country, qsString& language, qsString& languageName);
