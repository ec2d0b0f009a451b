// Kernel objects are the system's own: a platform handle is the Win32
// handle, so names are shared with every other Windows program, mutexes
// are abandoned by the system when their owner ends, and nothing outlives
// the last handle.
#include "platform/win32/windows_api.h"

#include "platform/kernel_objects.h"
#include "platform/last_error.h"
#include "platform/text.h"

namespace platform {
namespace {

HANDLE Native(KernelHandle handle) { return reinterpret_cast<HANDLE>(handle); }

KernelHandle Wrap(HANDLE handle) {
  // The last error is the system's, whether the call succeeded or not
  // (ERROR_ALREADY_EXISTS on success tells an opened object).
  SetLastError(::GetLastError());
  return handle ? reinterpret_cast<KernelHandle>(handle) : nullptr;
}

const wchar_t* Name(const char16_t* name) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return name && *name ? reinterpret_cast<const wchar_t*>(name) : nullptr;
}

bool Done(BOOL ok) {
  SetLastError(ok ? 0 : ::GetLastError());
  return ok != 0;
}

}  // namespace

KernelHandle CreateMutexW(const SecurityAttributes*, bool initialOwner, const char16_t* name) {
  return Wrap(::CreateMutexW(nullptr, initialOwner, Name(name)));
}

KernelHandle CreateSemaphoreW(const SecurityAttributes*, long initialCount, long maximumCount,
                              const char16_t* name) {
  return Wrap(::CreateSemaphoreW(nullptr, initialCount, maximumCount, Name(name)));
}

KernelHandle CreateEventW(const SecurityAttributes*, bool manualReset, bool initialState,
                          const char16_t* name) {
  return Wrap(::CreateEventW(nullptr, manualReset, initialState, Name(name)));
}

// Any access asked for opens the object fully, as the platform promises.
KernelHandle OpenMutexW(unsigned long, bool inheritHandle, const char16_t* name) {
  return Wrap(::OpenMutexW(MUTEX_ALL_ACCESS, inheritHandle, Name(name)));
}

KernelHandle OpenSemaphoreW(unsigned long, bool inheritHandle, const char16_t* name) {
  return Wrap(::OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, inheritHandle, Name(name)));
}

KernelHandle OpenEventW(unsigned long, bool inheritHandle, const char16_t* name) {
  return Wrap(::OpenEventW(EVENT_ALL_ACCESS, inheritHandle, Name(name)));
}

bool ReleaseMutex(KernelHandle mutex) { return Done(::ReleaseMutex(Native(mutex))); }

bool ReleaseSemaphore(KernelHandle semaphore, long releaseCount, long* previousCount) {
  LONG previous = 0;
  bool ok = Done(::ReleaseSemaphore(Native(semaphore), releaseCount, &previous));
  if (ok && previousCount) *previousCount = previous;
  return ok;
}

bool SetEvent(KernelHandle event) { return Done(::SetEvent(Native(event))); }
bool ResetEvent(KernelHandle event) { return Done(::ResetEvent(Native(event))); }

unsigned long WaitForSingleObject(KernelHandle handle, unsigned long milliseconds) {
  DWORD result = ::WaitForSingleObject(Native(handle), milliseconds);
  SetLastError(result == 0xFFFFFFFF ? ::GetLastError() : 0);
  return result;
}

bool CloseHandle(KernelHandle handle) { return handle && Done(::CloseHandle(Native(handle))); }

// The system keeps named objects in its own namespace, not in a folder.
std::string KernelObjectFolder() { return {}; }

}  // namespace platform
