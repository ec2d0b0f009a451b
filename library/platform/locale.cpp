/*
 * Turns locale names from override variables or the operating system into a normalised language
 * and country pair and answers Windows locale queries from it. UserLocale and SystemLocale each
 * choose a name, and Parse reduces it through BaseName and DefaultCountry. IdOf maps the pair to
 * an identifier from the known table or from a hash. GetLocaleInfoA copies the asked-for field
 * under the Windows buffer-size rule in Copy.
 */
#include "platform/locale.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/locale_source.h"
#include "platform/process.h"

namespace platform {
namespace {

struct KnownLocale {
  const char* language;
  const char* country;
  LANGID id;
  const char* name;
};

// The locales most desktops use; others get an identifier of their own.
const KnownLocale kKnown[] = {
    {"en", "US", 0x0409, "English (United States)"},
    {"en", "GB", 0x0809, "English (United Kingdom)"},
    {"en", "AU", 0x0C09, "English (Australia)"},
    {"en", "CA", 0x1009, "English (Canada)"},
    {"de", "DE", 0x0407, "German (Germany)"},
    {"de", "AT", 0x0C07, "German (Austria)"},
    {"de", "CH", 0x0807, "German (Switzerland)"},
    {"fr", "FR", 0x040C, "French (France)"},
    {"fr", "CA", 0x0C0C, "French (Canada)"},
    {"es", "ES", 0x0C0A, "Spanish (Spain)"},
    {"es", "MX", 0x080A, "Spanish (Mexico)"},
    {"it", "IT", 0x0410, "Italian (Italy)"},
    {"pt", "BR", 0x0416, "Portuguese (Brazil)"},
    {"pt", "PT", 0x0816, "Portuguese (Portugal)"},
    {"nl", "NL", 0x0413, "Dutch (Netherlands)"},
    {"pl", "PL", 0x0415, "Polish (Poland)"},
    {"ru", "RU", 0x0419, "Russian (Russia)"},
    {"sv", "SE", 0x041D, "Swedish (Sweden)"},
    {"cs", "CZ", 0x0405, "Czech (Czechia)"},
    {"ja", "JP", 0x0411, "Japanese (Japan)"},
    {"zh", "CN", 0x0804, "Chinese (China)"},
    {"ko", "KR", 0x0412, "Korean (Korea)"},
};

struct Locale {
  std::string language;  // lower case, ISO 639
  std::string country;   // upper case, ISO 3166
};

// The first non-empty entry of a ':' list (LANGUAGE takes one), without
// codeset and modifier; "C" and "POSIX" (with any codeset) are en_US.
std::string BaseName(const std::string& value) {
  std::string entry;
  // The `<=` bound lets a trailing empty entry be examined. For example, ":en_US.UTF-8:de" skips
  // the empty first entry and stops at "en_US.UTF-8". If every entry is empty, the result is "".
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t end = value.find(':', start);
    if (end == std::string::npos) end = value.size();
    entry = value.substr(start, end - start);
    if (!entry.empty()) break;
    start = end + 1;
  }
  // With no '.' or '@', find_first_of gives npos and the whole entry is kept. "C.UTF-8" becomes
  // "C" and then en_US.
  std::string base = entry.substr(0, entry.find_first_of(".@"));
  if (base == "C" || base == "POSIX") return "en_US";
  return base;
}

// A language without a country takes the country its first known locale
// has (en: US), else the language's own code in capitals, as Windows gives
// a neutral locale its default country.
std::string DefaultCountry(const std::string& language) {
  // The first matching row wins, so "en" takes US because that row comes first. An unlisted "xx"
  // gives "XX".
  for (const auto& k : kKnown)
    if (language == k.language) return k.country;
  std::string country = language;
  for (char& c : country) c = char(std::toupper(static_cast<unsigned char>(c)));
  return country;
}

Locale Parse(const std::string& name) {
  std::string base = BaseName(name);
  if (base.empty()) return {"en", "US"};
  Locale l;
  auto underscore = base.find('_');
  l.language = base.substr(0, underscore);
  if (underscore != std::string::npos) l.country = base.substr(underscore + 1);
  for (char& c : l.language) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : l.country) c = char(std::toupper(static_cast<unsigned char>(c)));
  // An empty language (as from "_DE") or an over-long part falls back to en_US instead of an
  // unusable pair.
  if (l.language.empty() || l.language.size() > 8 || l.country.size() > 8) return {"en", "US"};
  if (l.country.empty()) l.country = DefaultCountry(l.language);
  return l;
}

Locale SystemLocale() {
  std::string name = GetEnvironmentVariable("ZN_SYSTEM_LOCALE");
  if (name.empty()) name = OsSystemLocaleName();
  // Order: the override variable, then the operating system's name, then en_US.
  return Parse(name.empty() ? "en_US" : name);
}

Locale UserLocale() {
  std::string name = GetEnvironmentVariable("ZN_USER_LOCALE");
  if (name.empty()) name = OsUserLocaleName();
  // Without any user name, the user locale is the system locale, including its own fallbacks.
  return name.empty() ? SystemLocale() : Parse(name);
}

const KnownLocale* Find(const Locale& l) {
  for (const auto& k : kKnown)
    if (l.language == k.language && l.country == k.country) return &k;
  return nullptr;
}

// A listed pair returns its table id. Any other pair hashes "language_COUNTRY" into 15 bits and
// sets the top bit, so the result lies in 0x8000..0xFFFF, above every id in the table.
LANGID IdOf(const Locale& l) {
  if (const KnownLocale* k = Find(l)) return k->id;
  // Stable, outside the known range, distinct for distinct locales in practice.
  unsigned h = 2166136261u;
  for (char c : l.language + "_" + l.country) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return LANGID(0x8000 | (h & 0x7FFF));
}

// Example: "de" needs 3 bytes. Size 0 returns 3, size 2 returns 0, and size 3 copies and returns
// 3. A null buffer with a nonzero size returns 0.
int Copy(const std::string& text, char* data, int size) {
  int need = int(text.size()) + 1;
  if (size == 0) return need;
  if (!data || size < need) return 0;
  std::memcpy(data, text.c_str(), std::size_t(need));
  return need;
}

}  // namespace

std::string ToWindowsLocaleName(const std::string& posixName) {
  return BaseName(posixName);
}

// `present` is written in both cases. An unset variable returns "" without conversion.
std::string GetEnvironmentLocaleName(const char* variable, bool* present) {
  bool set = false;
  std::string value = GetEnvironmentVariable(variable, &set);
  if (present) *present = set;
  return set ? ToWindowsLocaleName(value) : std::string();
}

LANGID GetSystemDefaultUILanguage() { return IdOf(SystemLocale()); }
LANGID GetUserDefaultUILanguage() { return IdOf(UserLocale()); }
LANGID GetSystemDefaultLangID() { return IdOf(SystemLocale()); }

int GetLocaleInfoA(LCID locale, unsigned type, char* data, int size) {
  if (size < 0) return 0;
  Locale l;
  // Only the two default identifiers are answered. Any specific locale id returns 0.
  if (locale == LOCALE_USER_DEFAULT)
    l = UserLocale();
  else if (locale == LOCALE_SYSTEM_DEFAULT)
    l = SystemLocale();
  else
    return 0;
  switch (type) {
    case LOCALE_SISO639LANGNAME:
      return Copy(l.language, data, size);
    case LOCALE_SISO3166CTRYNAME:
      return Copy(l.country, data, size);
    case LOCALE_SLANGUAGE: {
      const KnownLocale* k = Find(l);
      // A pair missing from the table shows as "language_COUNTRY", for example "xx_XX".
      return Copy(k ? std::string(k->name) : l.language + "_" + l.country, data, size);
    }
    default:
      return 0;
  }
}

}  // namespace platform
