// The exports of the settings library: one process-wide store behind a lock.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

#include "drivers/module_export.h"
#include "drivers/qssettings/qssettings_abi.h"
#include "drivers/qssettings/settings_store.h"

#define QS_EXPORT ZN_MODULE_EXPORT

namespace {

// Every export that touches the store holds this lock for the whole call, so no thread sees a
// store half done by another.
std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

// Destroyed when the library is unloaded or the process ends normally,
// which commits what is pending.
qssettings::SettingsStore& Store() {
  static qssettings::SettingsStore store;
  return store;
}

// A value as text, or null when the key is missing.
const std::string* FindValue(const char* key) { return Store().Find(key); }

// strtod and strtoll skip leading blanks; a number text must not have any.
bool StartsLikeANumber(const std::string* value) {
  // An empty text must be refused here: strtod and strtoll would consume nothing, leave end at the
  // text's end and report 0 as a valid number.
  return value && !value->empty() && !std::isspace(static_cast<unsigned char>((*value)[0]));
}

}  // namespace

QS_EXPORT int32_t InitIni() {
  std::lock_guard guard(StoreLock());
  // Close returns false when nothing is open; InitIni reports 1 either way.
  Store().Close();
  return 1;
}

QS_EXPORT int32_t OpenIni(const char* application, const char* category, const char* path) {
  std::lock_guard guard(StoreLock());
  return Store().Open(application, category, path) ? 1 : 0;
}

QS_EXPORT int32_t StoreIniString(const char* key, const char* text) {
  if (!text) return 0;
  std::lock_guard guard(StoreLock());
  return Store().Store(key, text) ? 1 : 0;
}

QS_EXPORT int32_t StoreIniDouble(const char* key, double value) {
  // Infinity and NaN are refused because ReadIniDouble would refuse their texts. %.17g gives
  // enough digits to read back the same double, and a long form such as "-2.2250738585072014e-308"
  // (24 bytes) fits in 40.
  if (!std::isfinite(value)) return 0;
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::lock_guard guard(StoreLock());
  return Store().Store(key, text) ? 1 : 0;
}

QS_EXPORT int32_t StoreIniLong(const char* key, int32_t value) {
  char text[16];
  // 16 bytes hold the longest value, "-2147483648", with its terminator.
  std::snprintf(text, sizeof text, "%" PRId32, value);
  std::lock_guard guard(StoreLock());
  return Store().Store(key, text) ? 1 : 0;
}

QS_EXPORT int32_t ReadIniString(const char* key, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  // Emptied before the lookup, so every later failure leaves an empty string. Example: size 4
  // takes "abc" but refuses "abcd".
  buffer[0] = '\0';
  std::lock_guard guard(StoreLock());
  const std::string* value = FindValue(key);
  // A value that does not fit is refused whole: a cut path or number would
  // silently mean something else.
  if (!value || value->size() >= static_cast<std::size_t>(size)) return 0;
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  return 1;
}

QS_EXPORT int32_t GetIniStringLength(const char* key) {
  std::lock_guard guard(StoreLock());
  const std::string* value = FindValue(key);
  // Capped so that length + 1 still fits in int32_t; a longer value reports 0 like a missing one.
  if (!value || value->size() >= INT32_MAX) return 0;
  return static_cast<int32_t>(value->size() + 1);
}

QS_EXPORT int32_t ReadIniDouble(const char* key, double* result) {
  if (!result) return 0;
  std::lock_guard guard(StoreLock());
  const std::string* value = FindValue(key);
  if (!StartsLikeANumber(value)) return 0;
  char* end = nullptr;
  errno = 0;
  double parsed = std::strtod(value->c_str(), &end);
  // The whole text must be consumed, so "1.5x" and "1.5 " fail; ERANGE covers overflow and
  // underflow, and isfinite refuses the "inf" and "nan" texts that strtod accepts.
  if (end != value->c_str() + value->size() || errno == ERANGE || !std::isfinite(parsed)) return 0;
  *result = parsed;
  return 1;
}

QS_EXPORT int32_t ReadIniLong(const char* key, int32_t* result) {
  if (!result) return 0;
  std::lock_guard guard(StoreLock());
  const std::string* value = FindValue(key);
  if (!StartsLikeANumber(value)) return 0;
  char* end = nullptr;
  errno = 0;
  // Base 10: "0x10" stops at 'x' and is refused, "010" reads as 10. Parsing into long long and
  // checking the range refuses "3000000000" instead of wrapping it.
  long long parsed = std::strtoll(value->c_str(), &end, 10);
  if (end != value->c_str() + value->size() || errno == ERANGE || parsed < INT32_MIN ||
      parsed > INT32_MAX)
    return 0;
  *result = static_cast<int32_t>(parsed);
  return 1;
}

QS_EXPORT int32_t CategoryStorageIni(const char* category) {
  std::lock_guard guard(StoreLock());
  // Pending stores keep the section they were made in, so switching the category neither commits
  // nor moves them.
  return Store().SetCategory(category) ? 1 : 0;
}

QS_EXPORT int32_t CommitIni() {
  std::lock_guard guard(StoreLock());
  return Store().Commit() ? 1 : 0;
}

QS_EXPORT int32_t LoadIni() {
  std::lock_guard guard(StoreLock());
  return Store().Reload() ? 1 : 0;
}

QS_EXPORT int32_t UnLoadIni() {
  std::lock_guard guard(StoreLock());
  return Store().Close() ? 1 : 0;
}

// The exports must keep the contract's types.
static_assert(std::is_same_v<decltype(&InitIni), QsInitIniFn>);
static_assert(std::is_same_v<decltype(&OpenIni), QsOpenIniFn>);
static_assert(std::is_same_v<decltype(&StoreIniString), QsStoreIniStringFn>);
static_assert(std::is_same_v<decltype(&StoreIniDouble), QsStoreIniDoubleFn>);
static_assert(std::is_same_v<decltype(&StoreIniLong), QsStoreIniLongFn>);
static_assert(std::is_same_v<decltype(&ReadIniString), QsReadIniStringFn>);
static_assert(std::is_same_v<decltype(&GetIniStringLength), QsGetIniStringLengthFn>);
static_assert(std::is_same_v<decltype(&ReadIniDouble), QsReadIniDoubleFn>);
static_assert(std::is_same_v<decltype(&ReadIniLong), QsReadIniLongFn>);
static_assert(std::is_same_v<decltype(&CategoryStorageIni), QsCategoryStorageIniFn>);
static_assert(std::is_same_v<decltype(&CommitIni), QsCommitIniFn>);
static_assert(std::is_same_v<decltype(&LoadIni), QsLoadIniFn>);
static_assert(std::is_same_v<decltype(&UnLoadIni), QsUnLoadIniFn>);
