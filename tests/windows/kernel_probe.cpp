// A test tool for the Wine tests: tells whether a named kernel object exists
// in the session, seen from a process of its own.
//   kernel-probe mutex NAME | semaphore NAME | wait-mutex NAME MS
// Exit status: 0 the object exists (for wait-mutex: it was acquired, 2 when
// abandoned), 1 it does not (or the wait timed out), 3 bad arguments.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 3;
  const wchar_t* kind = argv[1];
  const wchar_t* name = argv[2];
  if (std::wcscmp(kind, L"mutex") == 0) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!h) return 1;
    CloseHandle(h);
    return 0;
  }
  if (std::wcscmp(kind, L"semaphore") == 0) {
    HANDLE h = OpenSemaphoreW(SYNCHRONIZE, FALSE, name);
    if (!h) return 1;
    CloseHandle(h);
    return 0;
  }
  if (std::wcscmp(kind, L"wait-mutex") == 0 && argc >= 4) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!h) return 1;
    DWORD r = WaitForSingleObject(h, DWORD(_wtoi(argv[3])));
    CloseHandle(h);
    return r == WAIT_OBJECT_0 ? 0 : r == WAIT_ABANDONED ? 2 : 1;
  }
  return 3;
}
