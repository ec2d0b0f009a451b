/*
 * Builds semaphores on the platform's wide-name calls: the narrow-name and unnamed constructors
 * both forward to the char16_t one, with a narrow name first converted by ToWide, so each path
 * ends in one open-or-create step.
 */
#include "mthread/semaphore.h"

#include <cstring>

#include "qsstring/strmisc.h"

Semaphore::Semaphore(long initialCount, long maximumCount, const char* name)
    : Semaphore(initialCount, maximumCount,
                name ? ToWide(name, int(std::strlen(name))).get()
                     : static_cast<const char16_t*>(nullptr)) {}

Semaphore::Semaphore(long initialCount, long maximumCount, std::nullptr_t)
    : Semaphore(initialCount, maximumCount, static_cast<const char16_t*>(nullptr)) {}

// Opening asks only for wait and modify rights. If opening fails for any reason, creating is tried
// with the same name and the given counts, and only a failed create throws.
Semaphore::Semaphore(long initialCount, long maximumCount, const char16_t* name) {
  if (name) {
    handle_ = platform::OpenSemaphoreW(platform::SYNCHRONIZE | platform::SEMAPHORE_MODIFY_STATE,
                                       false, name);
    if (handle_) return;
  }
  handle_ = platform::CreateSemaphoreW(nullptr, initialCount, maximumCount, name);
  if (!handle_) throw new SyncException(1, "Cannot create Semaphore");
}

// Each Unlock adds exactly one count, whichever thread calls it, so Lock and Unlock calls must
// balance to keep the count within its maximum.
bool Semaphore::Unlock() { return platform::ReleaseSemaphore(handle_, 1, nullptr); }

Semaphore::~Semaphore() = default;
