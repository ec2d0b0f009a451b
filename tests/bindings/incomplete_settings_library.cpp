// A settings library that lacks "CategoryStorageIni". Every export it has
// claims success and reads "incomplete", so a binding that wrongly used it
// would show.
#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int32_t InitIni() { return 1; }
EXPORT int32_t OpenIni(const char*, const char*, const char*) { return 1; }
EXPORT int32_t StoreIniString(const char*, const char*) { return 1; }
EXPORT int32_t StoreIniDouble(const char*, double) { return 1; }
EXPORT int32_t StoreIniLong(const char*, int32_t) { return 1; }
EXPORT int32_t ReadIniString(const char*, char* buffer, int32_t size) {
  if (!buffer || size < 11) return 0;
  std::strcpy(buffer, "incomplete");
  return 1;
}
EXPORT int32_t GetIniStringLength(const char*) { return 11; }
EXPORT int32_t ReadIniDouble(const char*, double*) { return 1; }
EXPORT int32_t ReadIniLong(const char*, int32_t*) { return 1; }
EXPORT int32_t CommitIni() { return 1; }
EXPORT int32_t LoadIni() { return 1; }
EXPORT int32_t UnLoadIni() { return 1; }
