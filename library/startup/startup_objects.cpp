/*
 * Builds rows 3 to 21 of the start-up objects in one pass, tracing each row and registering its
 * exit action right after it, so the process end undoes the rows in reverse. The objects sit
 * behind file-local pointers, which the accessors at the end return; these are null outside the
 * run or when a kernel object failed. Kernel-object construction is wrapped so a thrown
 * SyncException becomes a traced null instead of ending the process. The alive flag is set once
 * every row is built and cleared by row 20's exit action, the first to run at the end.
 */
#include "startup/startup_objects.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bindings/hook_binding.h"
#include "bindings/settings_binding.h"
#include "dialog/dialog_semaphores.h"
#include "modelobjects/model_temp_folder.h"
#include "modelobjects/sky_names.h"
#include "mthread/exception.h"
#include "mthread/mutex.h"
#include "mthread/semaphore.h"
#include "platform/file_system.h"
#include "platform/framework/collections.h"
#include "platform/framework/cwinapp.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "render/render_object_builder.h"
#include "startup/global_records.h"
#include "startup/startup_trace.h"
#include "tin/geometry_constants.h"
#include "tin/history_recorder.h"

namespace startup {
namespace {

// Every object lives behind a plain pointer: pointers need no construction
// and no destruction of their own, so only the exit actions registered
// below decide when an object goes.
std::FILE* standardInput = nullptr;
std::FILE* standardOutput = nullptr;
std::FILE* standardError = nullptr;
std::map<std::string, std::string>* libraryMap = nullptr;
HistoryRecorder* historyRecorder = nullptr;
// Row 11's three semaphores: slots 0 and 1 go to the dialog toolkit, slot 2 only to
// SpareStartupSemaphore.
Semaphore* unnamedSemaphores[3] = {};
// Null until OptionalLibraryMap's first call; each value is a loaded library, freed by row 12's
// exit action.
std::map<std::string, platform::LibraryHandle>* optionalLibraries = nullptr;
ModelTempFolder* modelTempFolder = nullptr;
// The generic builder is constructed over the GL one, so its exit action deletes it before the GL
// builder.
RenderObjectBuilderGL* renderObjectBuilderGL = nullptr;
RenderObjectBuilder* renderObjectBuilder = nullptr;
Mutex* sceneMutex = nullptr;
Semaphore* sceneTimerSemaphore = nullptr;
SkyNames* skyNames = nullptr;
framework::CImageList* imageList = nullptr;
framework::CUIntArray* integerArray = nullptr;
framework::CMenuHandleArray* menuHandleArray = nullptr;

// constructed makes ConstructStartupObjects run its body once; alive is true only from the end of
// construction until the first exit action runs.
bool constructed = false;
bool alive = false;

constexpr const char* kSceneMutexName = "MorwickScene";
constexpr const char* kSceneTimerName = "MorwickSceneTimer";
// Upper bound on PauseWhenAsked's wait.
constexpr auto kPauseLimit = std::chrono::seconds(60);

// The optional detail is appended to the trace line, such as "missing" or an opened/created note.
void Built(int row, const char* name, const char* detail = nullptr) {
  TraceStartupRow("construct", row, name, detail);
}
void Destroyed(int row, const char* name) { TraceStartupRow("destroy", row, name); }

// Registers the exit action of a row; the process end runs them in reverse.
void AtExit(void (*action)()) { platform::RegisterExitAction(action); }

// Whether another process (or this one) already holds a named object, for
// the trace only.
bool NamedObjectExists(bool mutex, const char* name) {
  // Widens byte by byte, so only ASCII names come out exact; both names used here are ASCII.
  std::u16string wide(name, name + std::char_traits<char>::length(name));
  // Opens with minimal access only to test existence; the handle is closed at once, so the probe
  // keeps nothing open.
  platform::KernelHandle handle =
      mutex ? platform::OpenMutexW(platform::SYNCHRONIZE | platform::MUTEX_MODIFY_STATE, false,
                                   wide.c_str())
            : platform::OpenSemaphoreW(platform::SYNCHRONIZE | platform::SEMAPHORE_MODIFY_STATE,
                                       false, wide.c_str());
  if (!handle) return false;
  platform::CloseHandle(handle);
  return true;
}

// Kernel objects throw when they cannot be made. At start-up that must not
// end the process: the failure is traced and the object left out.
template <typename Make>
auto MakeKernelObject(int row, const char* name, Make make) -> decltype(make()) {
  // Returns what make returns, or a null of the same type on failure, so the caller's pointer
  // stays null and its accessor gives null.
  try {
    return make();
  } catch (SyncException* failure) {
    std::string detail =
        std::string("failed: ") + (failure->GetMessage() ? failure->GetMessage() : "unknown error");
    TraceStartupRow("construct", row, name, detail.c_str());
    failure->Delete();
    return nullptr;
  }
}

// Nulling after the delete means an accessor called from a later exit action sees null, not a
// freed object.
template <typename T>
void DestroyObject(T*& object) {
  delete object;
  object = nullptr;
}

// Polls every 20 ms until the path exists or 60 seconds pass; an unset or empty variable returns
// at once. Example: with the path present from the start, the first check passes and there is no
// wait.
void PauseWhenAsked() {
  bool present = false;
  std::string path = platform::GetEnvironmentVariable("ZN_STARTUP_PAUSE_UNTIL", &present);
  if (!present || path.empty()) return;
  auto deadline = std::chrono::steady_clock::now() + kPauseLimit;
  while (platform::GetFileAttributesA(path.c_str()) == platform::INVALID_FILE_ATTRIBUTES &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

// Only traces; the class holds no state.
FrameworkModuleState::FrameworkModuleState() { Built(1, "framework module state"); }

FrameworkModuleState::~FrameworkModuleState() {
  // Runs after the application object's destructor; the trace says so.
  Destroyed(1, framework::AfxGetApp() ? "framework module state (application still registered)"
                                      : "framework module state");
}

// The first call returns whether every kernel object was made; later calls return alive, which is
// true during the run even after a kernel object failed.
bool ConstructStartupObjects() {
  if (constructed) return alive;
  // Set before any row is built, so a call re-entered from a constructor below returns alive,
  // still false at that point.
  constructed = true;

  // Row 2 was constructed just before this call, by the program.
  Built(2, "application object", framework::AfxGetApp() ? nullptr : "missing");
  // The application object is not owned here; its exit action only traces, and being registered
  // first among these it runs last.
  AtExit([] { Destroyed(2, "application object"); });

  CreateGlobalRecord(0);
  Built(3, "first global uni record");
  AtExit([] {
    DestroyGlobalRecord(0);
    Destroyed(3, "first global uni record");
  });

  // Row 4 only records the C streams; nothing is released, so no exit action is registered.
  standardInput = stdin;
  standardOutput = stdout;
  standardError = stderr;
  Built(4, "standard streams");

  // The result is dropped; the call is made for its effect at this point in the row order, with
  // TearDown undoing it at exit.
  QsSettingsBinding::Instance();
  Built(5, "settings-library binding");
  AtExit([] {
    QsSettingsBinding::Instance().TearDown();
    Destroyed(5, "settings-library binding");
  });

  CreateGlobalRecord(1);
  Built(6, "second global uni record");
  AtExit([] {
    DestroyGlobalRecord(1);
    Destroyed(6, "second global uni record");
  });

  HookBinding::Instance();
  Built(7, "hook-library binding");
  AtExit([] {
    HookBinding::Instance().TearDown();
    Destroyed(7, "hook-library binding");
  });

  libraryMap = new std::map<std::string, std::string>;
  Built(8, "library map");
  AtExit([] {
    DestroyObject(libraryMap);
    Destroyed(8, "library map");
  });

  historyRecorder = new HistoryRecorder;
  Built(9, "undo history");
  AtExit([] {
    DestroyObject(historyRecorder);
    Destroyed(9, "undo history");
  });

  // Compile-time constants: nothing to build or release.
  static_assert(kIdentityMatrix4[3][3] == 1 && kZeroMatrix3[1][1] == 0);
  Built(10, "constant matrices");

  bool allKernelObjects = true;
  // Every slot is tried even after a failure; one missing semaphore clears allKernelObjects.
  for (Semaphore*& semaphore : unnamedSemaphores) {
    semaphore =
        MakeKernelObject(11, "unnamed semaphores", [] { return new Semaphore(1, 1, nullptr); });
    allKernelObjects = allKernelObjects && semaphore;
  }
  // The dialog toolkit gets its two; it takes them from nobody else.
  SetDialogSemaphores(unnamedSemaphores[0], unnamedSemaphores[1]);
  Built(11, "unnamed semaphores");
  AtExit([] {
    // The dialog toolkit lets go before the semaphores are deleted, so it never holds a freed one;
    // the slots are then freed from last to first.
    SetDialogSemaphores(nullptr, nullptr);
    for (int i = 2; i >= 0; --i) DestroyObject(unnamedSemaphores[i]);
    Destroyed(11, "unnamed semaphores");
  });

  // Only the clean-up: the map is made on demand.
  Built(12, "optional library map");
  // Runs whether or not the map was ever made; each non-null library handle is freed before the
  // map is deleted.
  AtExit([] {
    if (optionalLibraries) {
      for (auto& entry : *optionalLibraries)
        if (entry.second) platform::FreeLibrary(entry.second);
      DestroyObject(optionalLibraries);
    }
    Destroyed(12, "optional library map");
  });

  modelTempFolder = new ModelTempFolder;
  // The model objects make and use this one folder of the process.
  SetModelTempFolder(modelTempFolder);
  Built(13, "temporary-folder holder");
  AtExit([] {
    // The model objects are unhooked before deletion, as row 11 does with the dialog toolkit.
    SetModelTempFolder(nullptr);
    DestroyObject(modelTempFolder);
    Destroyed(13, "temporary-folder holder");
  });

  renderObjectBuilderGL = new RenderObjectBuilderGL;
  renderObjectBuilder = new RenderObjectBuilder(*renderObjectBuilderGL);
  Built(14, "render-object builders");
  AtExit([] {
    DestroyObject(renderObjectBuilder);
    DestroyObject(renderObjectBuilderGL);
    Destroyed(14, "render-object builders");
  });

  // Probed before creating, because afterwards this process's own object would always be found.
  bool mutexExisted = NamedObjectExists(true, kSceneMutexName);
  sceneMutex =
      MakeKernelObject(15, "3D-view mutex", [] { return new Mutex(false, kSceneMutexName); });
  allKernelObjects = allKernelObjects && sceneMutex;
  // A failed object was traced as such already.
  if (sceneMutex)
    Built(15, "3D-view mutex", mutexExisted ? "MorwickScene opened" : "MorwickScene created");
  AtExit([] {
    DestroyObject(sceneMutex);
    Destroyed(15, "3D-view mutex");
  });

  // Same order as row 15: probe first, then create.
  bool timerExisted = NamedObjectExists(false, kSceneTimerName);
  sceneTimerSemaphore = MakeKernelObject(16, "3D-view timer semaphore",
                                         [] { return new Semaphore(1, 1, kSceneTimerName); });
  allKernelObjects = allKernelObjects && sceneTimerSemaphore;
  if (sceneTimerSemaphore)
    Built(16, "3D-view timer semaphore",
          timerExisted ? "MorwickSceneTimer opened" : "MorwickSceneTimer created");
  AtExit([] {
    DestroyObject(sceneTimerSemaphore);
    Destroyed(16, "3D-view timer semaphore");
  });

  skyNames = new SkyNames;
  Built(17, "sky names");
  AtExit([] {
    DestroyObject(skyNames);
    Destroyed(17, "sky names");
  });

  imageList = new framework::CImageList;
  Built(18, "image list");
  AtExit([] {
    DestroyObject(imageList);
    Destroyed(18, "image list");
  });

  integerArray = new framework::CUIntArray;
  Built(19, "integer array");
  AtExit([] {
    DestroyObject(integerArray);
    Destroyed(19, "integer array");
  });

  menuHandleArray = new framework::CMenuHandleArray;
  Built(20, "menu-handle array");
  AtExit([] {
    DestroyObject(menuHandleArray);
    alive = false;  // the first exit action to run
    Destroyed(20, "menu-handle array");
  });

  // Called for its effect at this row; nothing is stored and no exit action follows.
  PlaneAxisConstants();
  Built(21, "plane and axis constants");

  // Set before the pause, so StartupObjectsAlive is already true while start-up waits.
  alive = true;
  PauseWhenAsked();
  // False only when a kernel object of rows 11, 15 or 16 is missing; every other row is built
  // regardless.
  return allKernelObjects;
}

bool StartupObjectsAlive() { return alive; }

// Slot order fixes the roles, matching the order passed to SetDialogSemaphores.
Semaphore* DialogCloseRequestSemaphore() { return unnamedSemaphores[0]; }
Semaphore* DialogRegistrySemaphore() { return unnamedSemaphores[1]; }
Semaphore* SpareStartupSemaphore() { return unnamedSemaphores[2]; }
Mutex* SceneMutex() { return sceneMutex; }
ModelTempFolder* ModelTemporaryFolder() { return modelTempFolder; }
Semaphore* SceneTimerSemaphore() { return sceneTimerSemaphore; }

// The first call may come at any time during the run; row 12's exit action frees whatever the map
// holds at the end.
std::map<std::string, platform::LibraryHandle>& OptionalLibraryMap() {
  if (!optionalLibraries) optionalLibraries = new std::map<std::string, platform::LibraryHandle>;
  return *optionalLibraries;
}

}  // namespace startup
