/*
 * Binds the gettext library on demand, passes user-interface texts through it, and works out the
 * interface language. EnsureLoaded binds the library lazily and retries on later calls after a
 * failure. Translate calls dgettext only once the library is bound and a domain is set; otherwise
 * the text comes back unchanged. GetLanguageMode takes the mode from the caller or the start-up
 * settings file. It then lets LANGUAGE or LANG, and failing those the platform locale, decide the
 * language code and its base.
 */
#include "qs_string/localisation.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "bindings/settings_binding.h"
#include "platform/folders.h"
#include "platform/locale.h"
#include "platform/optional_library.h"
#include "platform/process.h"
#include "qs_string/format.h"

bool qsTranslator::EnsureLoaded() {
  if (loaded) return true;
  // Each failed load adds one to attempts, so no load is tried after the 21st failure.
  if (attempts > 20) return false;
  domain = "";
  // Every export is looked up even after an earlier one fails; the result is true only when all
  // four were found.
  auto resolveAll = [this](platform::LibraryHandle library) {
    bool all = platform::ResolveExport(library, "bindtextdomain", bindtextdomain);
    all = platform::ResolveExport(library, "textdomain", textdomain) && all;
    all = platform::ResolveExport(library, "gettext", gettext) && all;
    return platform::ResolveExport(library, "dgettext", dgettext) && all;
  };
  if (platform::LoadOptionalLibrary("libintl-8.dll", resolveAll, &module) ==
      platform::OptionalLoad::Loaded) {
    loaded = true;
    return true;
  }
  // A partial bind is undone so that no entry point is called after a failed load.
  bindtextdomain = nullptr;
  textdomain = nullptr;
  gettext = nullptr;
  dgettext = nullptr;
  ++attempts;
  return false;
}

const char* qsTranslator::Translate(const char* text) {
  if (EnsureLoaded() && !domain.IsEmpty()) return dgettext(domain.GetText(), text);
  return text;
}

const char* Translate(const char* text) { return Singleton<qsTranslator>::Instance().Translate(text); }

namespace {

// An environment value that names a language: set, not empty, at most 259
// bytes (what a 260-byte read holds), and not beginning with a number.
bool ReadLanguageVariable(const char* name, std::string& value) {
  bool present = false;
  std::string v = platform::GetEnvironmentLocaleName(name, &present);
  if (!present || v.empty() || v.size() >= 260) return false;
  // A value such as "1033" gives a nonzero atol and is refused; one starting with a letter or "0"
  // passes.
  if (std::atol(v.c_str()) != 0) return false;
  value = v;
  return true;
}

bool SameNoCase(const char* a, const char* b) { return CompareTextNoCase(a, b) == 0; }

}  // namespace

void GetWindowsLocaleNames(qsString& country, qsString& language, qsString& languageName) {
  platform::LCID locale = platform::LOCALE_USER_DEFAULT;
  platform::LANGID systemUi = platform::GetSystemDefaultUILanguage();
  platform::LANGID userUi = platform::GetUserDefaultUILanguage();
  // When both UI languages are US English the user default stays; otherwise the system locale is
  // used if its language equals the user UI language.
  if (systemUi != userUi || userUi != platform::kLangEnglishUnitedStates) {
    locale = platform::GetSystemDefaultLangID() == userUi ? platform::LOCALE_SYSTEM_DEFAULT
                                                         : platform::LOCALE_USER_DEFAULT;
  }
  char buffer[256];
  buffer[0] = 0;
  // Each failed read empties the buffer, so that output is empty rather than holding the previous
  // field.
  if (!platform::GetLocaleInfoA(locale, platform::LOCALE_SISO639LANGNAME, buffer, sizeof buffer))
    buffer[0] = 0;
  language = buffer;
  if (!platform::GetLocaleInfoA(locale, platform::LOCALE_SLANGUAGE, buffer, sizeof buffer))
    buffer[0] = 0;
  languageName = buffer;
  if (!platform::GetLocaleInfoA(locale, platform::LOCALE_SISO3166CTRYNAME, buffer, sizeof buffer))
    buffer[0] = 0;
  country = buffer;
}

bool GetLanguageMode(qsString& language, qsString& base, const char* mode) {
  language = "en";
  base = "en";
  qsString modeText;
  if (!mode) {
    std::string path = platform::GetFolderPath(platform::Folder::CommonAppData, true) +
                       "/znjstart.ini";
    char buffer[25];
    OpenIni("znjstart", "znjstart", path.c_str());
    ReadIniStringOr("lang_code", buffer, "en", Translate("Language Mode"), sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    modeText = buffer;
    language = modeText;
    base = modeText;
  } else {
    modeText = mode;
  }
  const char* m = modeText.GetText();
  if (SameNoCase(m, "en")) return true;

  std::string value;
  // LANGUAGE wins over LANG. For example, LANGUAGE=de_DE gives language "de_DE" and base "de", and
  // the result is true for mode "win", "de_DE" or "de".
  if (ReadLanguageVariable("LANGUAGE", value) || ReadLanguageVariable("LANG", value)) {
    if (SameNoCase(value.c_str(), "en_US")) {
      language = "en";
      base = "en";
    } else {
      language = value.c_str();
      base = value.substr(0, value.find('_')).c_str();
    }
    return SameNoCase(m, "win") || SameNoCase(m, value.c_str()) || SameNoCase(m, base.GetText());
  }

  qsString country, code, name;
  GetWindowsLocaleNames(country, code, name);
  // For any mode but "win" the outputs stay as set above, and only the match with the platform
  // language code is reported.
  if (!SameNoCase(m, "win")) return SameNoCase(m, code.GetText());
  // A code equal to its country (fr, FR) or en with US stays bare; any other pair becomes e.g.
  // "pt_BR".
  if (SameNoCase(code.GetText(), country.GetText()) ||
      (SameNoCase(code.GetText(), "EN") && SameNoCase(country.GetText(), "US"))) {
    language = code;
  } else {
    Format(language, "%s_%s", code.GetText(), country.GetText());
  }
  base = code;
  return true;
}
