// Kernel synchronisation objects: mutexes, semaphores and events, unnamed
// (private to the process) or named (shared by every process of the user
// that names them).
//
// A named object lives exactly as long as some process holds a handle to it;
// one name belongs to one object of one kind. A mutex is recursive for its
// owning thread; when its owner (thread or process) ends without releasing
// it, the next waiter receives it together with WAIT_ABANDONED. A semaphore
// and an event belong to no thread.
//
// Named objects are kept in the folder of ZN_KERNEL_DIR, else
// $XDG_RUNTIME_DIR/zn-kernel, else /dev/shm/zn-<uid>, else <temp>/zn-<uid>;
// see KernelObjectFolder. Failures leave an error code for GetLastError
// (last_error.h).
#pragma once

#include <string>

namespace platform {

// Handles are opaque; null is never a valid handle.
struct KernelObjectTag;
using KernelHandle = KernelObjectTag*;

// Security attributes are accepted for the shape of the calls; only null is
// meaningful here.
struct SecurityAttributes;

constexpr unsigned long INFINITE = 0xFFFFFFFF;

// Results of WaitForSingleObject.
constexpr unsigned long WAIT_OBJECT_0 = 0x00000000;
constexpr unsigned long WAIT_ABANDONED = 0x00000080;
constexpr unsigned long WAIT_TIMEOUT = 0x00000102;
constexpr unsigned long WAIT_FAILED = 0xFFFFFFFF;

// Access rights of the Open calls (any combination opens the object fully).
constexpr unsigned long SYNCHRONIZE = 0x00100000;
constexpr unsigned long MUTEX_MODIFY_STATE = 0x0001;
constexpr unsigned long SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr unsigned long EVENT_MODIFY_STATE = 0x0002;

// Error codes these calls leave besides those of last_error.h.
constexpr unsigned long ERROR_INVALID_PARAMETER = 87;
constexpr unsigned long ERROR_INVALID_NAME = 123;
constexpr unsigned long ERROR_FILENAME_EXCED_RANGE = 206;
constexpr unsigned long ERROR_NOT_OWNER = 288;
constexpr unsigned long ERROR_TOO_MANY_POSTS = 298;
constexpr unsigned long ERROR_ACCESS_DENIED = 5;
constexpr unsigned long ERROR_NOT_ENOUGH_MEMORY = 8;

// Create calls: with a null or empty name the object is unnamed. With the
// name of an existing object of the same kind the existing object is opened
// unchanged (the other arguments are ignored) and the last error is
// ERROR_ALREADY_EXISTS; otherwise it is ERROR_SUCCESS. A name held by an
// object of another kind gives null with ERROR_INVALID_HANDLE.
KernelHandle CreateMutexW(const SecurityAttributes* attributes, bool initialOwner,
                          const char16_t* name);
KernelHandle CreateSemaphoreW(const SecurityAttributes* attributes, long initialCount,
                              long maximumCount, const char16_t* name);
KernelHandle CreateEventW(const SecurityAttributes* attributes, bool manualReset, bool initialState,
                          const char16_t* name);

// Open calls: null with ERROR_FILE_NOT_FOUND when no object has the name,
// ERROR_INVALID_HANDLE when it belongs to another kind.
KernelHandle OpenMutexW(unsigned long access, bool inheritHandle, const char16_t* name);
KernelHandle OpenSemaphoreW(unsigned long access, bool inheritHandle, const char16_t* name);
KernelHandle OpenEventW(unsigned long access, bool inheritHandle, const char16_t* name);

// False with ERROR_NOT_OWNER when the calling thread does not own the mutex.
bool ReleaseMutex(KernelHandle mutex);
// Adds `releaseCount` (> 0) to the count; false with ERROR_TOO_MANY_POSTS,
// count unchanged, when that would pass the maximum. `previousCount` may be
// null.
bool ReleaseSemaphore(KernelHandle semaphore, long releaseCount, long* previousCount);
bool SetEvent(KernelHandle event);
bool ResetEvent(KernelHandle event);

// Waits until the object is signalled or `milliseconds` pass (INFINITE: no
// limit). Acquiring a mutex or a semaphore, or an auto-reset event, consumes
// it. WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not open.
unsigned long WaitForSingleObject(KernelHandle handle, unsigned long milliseconds);

// Closes one handle; the object goes when its last handle in any process
// does. A mutex still owned by a thread of this process stays held until
// that thread releases it or ends.
bool CloseHandle(KernelHandle handle);

// The folder that holds the named objects (created on first use).
std::string KernelObjectFolder();

}  // namespace platform
