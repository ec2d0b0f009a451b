/*
 * Builds mutexes on the platform's wide-name calls: the narrow-name and unnamed constructors both
 * forward to the char16_t one, with a narrow name first converted by ToWide.
 */
#include "mthread/mutex.h"

#include <cstring>

#include "qsstring/strmisc.h"

Mutex::Mutex(bool initiallyOwned, const char* name)
    : Mutex(initiallyOwned, name ? ToWide(name, int(std::strlen(name))).get()
                                 : static_cast<const char16_t*>(nullptr)) {}

Mutex::Mutex(bool initiallyOwned, std::nullptr_t)
    : Mutex(initiallyOwned, static_cast<const char16_t*>(nullptr)) {}

// Opening asks only for wait and modify rights. If opening fails for any reason, creating is tried
// with the same name, and only a failed create throws.
Mutex::Mutex(bool initiallyOwned, const char16_t* name) {
  if (name) {
    handle_ =
        platform::OpenMutexW(platform::SYNCHRONIZE | platform::MUTEX_MODIFY_STATE, false, name);
    if (handle_) return;
  }
  handle_ = platform::CreateMutexW(nullptr, initiallyOwned, name);
  if (!handle_) throw new SyncException(1, "Cannot create mutex");
}

bool Mutex::Unlock() { return platform::ReleaseMutex(handle_); }

Mutex::~Mutex() = default;
