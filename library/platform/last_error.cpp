/*
 * Keeps one last-error code per thread, starting at ERROR_SUCCESS, which the two calls read and
 * overwrite.
 */
#include "platform/last_error.h"

namespace platform {
namespace {
thread_local unsigned long lastError = ERROR_SUCCESS;
}

unsigned long GetLastError() { return lastError; }
void SetLastError(unsigned long code) { lastError = code; }

}  // namespace platform
