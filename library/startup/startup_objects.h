// The process's start-up objects: the globals that exist for the whole run,
// constructed in one fixed order before the run and destroyed in exactly the
// reverse order after it (docs/startup.md lists them).
//
// The program defines, in this order and in one translation unit:
//   startup::FrameworkModuleState frameworkModuleState;   // 1
//   CgfxpickApp theApp;                                    // 2
//   const bool startupReady = startup::ConstructStartupObjects();  // 3 to 21
// Each object's exit action is registered right after its construction, so
// the process end (return from main or platform::ExitProcess) runs them in
// the reverse order.
//
// ZN_STARTUP_TRACE=1 writes one debugger-output line per construction and
// destruction ("startup: construct 5 settings-library binding", "startup:
// destroy 5 settings-library binding"). ZN_STARTUP_PAUSE_UNTIL=<path>, for
// tests, makes start-up wait after the last object until that path exists
// (at most 60 seconds).
#pragma once

#include <map>
#include <string>

#include "platform/dynamic_library.h"

class Semaphore;
class Mutex;
class ModelTempFolder;

namespace startup {

// Row 1: the framework's and the run-time's bookkeeping.
class FrameworkModuleState {
 public:
  FrameworkModuleState();
  ~FrameworkModuleState();
  FrameworkModuleState(const FrameworkModuleState&) = delete;
  FrameworkModuleState& operator=(const FrameworkModuleState&) = delete;
};

// Constructs rows 3 to 21 in order; later calls do nothing. Returns true
// when every object exists. A kernel object that cannot be made is traced
// and left out (its accessor gives null); start-up goes on.
bool ConstructStartupObjects();

// Whether rows 3 to 21 exist (constructed and not yet destroyed).
bool StartupObjectsAlive();

// The one-count semaphores of row 11; null before start-up, after the end,
// or when one could not be made. The first guards the dialog toolkit's
// end-with-code close request, the second its registry of live dialogs,
// the third has no user. Start-up hands the first two to the dialog toolkit
// (dialog/dialog_semaphores.h) and takes them back before closing them.
Semaphore* DialogCloseRequestSemaphore();
Semaphore* DialogRegistrySemaphore();
Semaphore* SpareStartupSemaphore();

// Rows 15 and 16: the 3D view's named mutex "MorwickScene" and named
// semaphore "MorwickSceneTimer" (count 1, maximum 1).
Mutex* SceneMutex();
Semaphore* SceneTimerSemaphore();

// Row 13: the model objects' temporary-folder holder (null outside the
// run). The model objects fill it when they make their folder.
ModelTempFolder* ModelTemporaryFolder();

// Row 12: the library's map of optionally loaded libraries, made on the
// first call. The start-up clean-up frees every library in it at the end.
std::map<std::string, platform::LibraryHandle>& OptionalLibraryMap();

}  // namespace startup
