/*
 * Stores the two semaphore pointers handed down by start-up code and returns them as given; both
 * stay null until set.
 */
#include "dialog/dialog_semaphores.h"

namespace {
Semaphore* closeRequestGuard = nullptr;
Semaphore* registryGuard = nullptr;
}  // namespace

void SetDialogSemaphores(Semaphore* closeRequest, Semaphore* registry) {
  closeRequestGuard = closeRequest;
  registryGuard = registry;
}

Semaphore* DialogCloseRequestGuard() { return closeRequestGuard; }
Semaphore* DialogRegistryGuard() { return registryGuard; }
