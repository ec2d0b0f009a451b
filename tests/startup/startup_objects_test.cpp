// The start-up objects inside one process. Each case runs in a fresh child
// (the objects exist once per process and end with it).
#include "startup/startup_objects.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bindings/hook_binding.h"
#include "bindings/settings_binding.h"
#include "dialog/dialog_semaphores.h"
#include "modelobjects/model_temp_folder.h"
#include "mthread/lock_object.h"
#include "mthread/mutex.h"
#include "mthread/semaphore.h"
#include "platform/file_system.h"
#include "platform/kernel_objects.h"
#include "startup/global_records.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace {

class StartupObjectsInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this again: it inherits the folder through the
    // environment, so that both sides look at the same files.
    if (const char* inherited = std::getenv("ZN_TEST_STARTUP_FOLDER")) {
      folder_ = inherited;
    } else {
      folder_ = MakeTemporaryFolder("zn-startup-unit");
      ASSERT_FALSE(folder_.empty());
      SetEnvironment("ZN_TEST_STARTUP_FOLDER", folder_.c_str());
    }
    SetEnvironment("ZN_KERNEL_DIR", folder_.c_str());
    SetEnvironment("ZN_SYSTEM_DIR", folder_.c_str());  // no run-time libraries
    SetEnvironment("ZN_DEBUG_OUTPUT", (folder_ + "/trace").c_str());
    SetEnvironment("ZN_STARTUP_TRACE", "1");
  }
  void TearDown() override {
    UnsetEnvironment("ZN_TEST_STARTUP_FOLDER");
    platform::RemoveFolderTree(folder_.c_str());
  }

  std::string folder_;
};

#define EXPECT_CHILD_SUCCEEDS(body) \
  EXPECT_EXIT(                      \
      {                             \
        body;                       \
        std::exit(0);               \
      },                            \
      ::testing::ExitedWithCode(0), "")

#define CHILD_CHECK(condition)                                \
  do {                                                        \
    if (!(condition)) {                                       \
      std::fprintf(stderr, "check failed: %s\n", #condition); \
      std::exit(1);                                           \
    }                                                         \
  } while (0)

TEST_F(StartupObjectsInProcess, EveryObjectExistsOnlyBetweenStartUpAndExit) {
  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(!startup::StartupObjectsAlive());
    CHILD_CHECK(startup::DialogCloseRequestSemaphore() == nullptr);
    CHILD_CHECK(startup::GlobalUniRecord(0) == nullptr);
    CHILD_CHECK(startup::ConstructStartupObjects());
    CHILD_CHECK(startup::StartupObjectsAlive());
    CHILD_CHECK(startup::ConstructStartupObjects());  // a second call changes nothing
    CHILD_CHECK(startup::GlobalUniRecord(0) && startup::GlobalUniRecord(1));
    CHILD_CHECK(startup::GlobalUniRecord(0) != startup::GlobalUniRecord(1));
    CHILD_CHECK(startup::SceneMutex() && startup::SceneTimerSemaphore());
    CHILD_CHECK(startup::ModelTemporaryFolder() && !startup::ModelTemporaryFolder()->created);
    // The model objects use the start-up holder, not one of their own.
    CHILD_CHECK(&CurrentModelTempFolder() == startup::ModelTemporaryFolder());
    CHILD_CHECK(!QsSettingsBinding::Instance().IsShutDown());
    CHILD_CHECK(!HookBinding::Instance().IsShutDown());
  });
}

// Count 1, maximum 1, unnamed: one holder at a time, and the three are
// separate semaphores.
TEST_F(StartupObjectsInProcess, DialogSemaphoresAreSeparateOneCountSemaphores) {
  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(startup::ConstructStartupObjects());
    Semaphore* close = startup::DialogCloseRequestSemaphore();
    Semaphore* registry = startup::DialogRegistrySemaphore();
    Semaphore* spare = startup::SpareStartupSemaphore();
    CHILD_CHECK(close && registry && spare);
    CHILD_CHECK(close != registry && registry != spare && close != spare);
    CHILD_CHECK(close->TryLock(0));
    CHILD_CHECK(!close->TryLock(0));
    CHILD_CHECK(registry->TryLock(0));  // not affected by the first
    CHILD_CHECK(close->Unlock());
    CHILD_CHECK(!close->Unlock());  // maximum 1
    CHILD_CHECK(registry->Unlock());
  });
}

// The dialog toolkit depends on nobody above it: start-up hands it the
// first two semaphores, and it has none before.
TEST_F(StartupObjectsInProcess, DialogToolkitIsHandedItsTwoSemaphores) {
  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(DialogCloseRequestGuard() == nullptr && DialogRegistryGuard() == nullptr);
    CHILD_CHECK(startup::ConstructStartupObjects());
    CHILD_CHECK(DialogCloseRequestGuard() == startup::DialogCloseRequestSemaphore());
    CHILD_CHECK(DialogRegistryGuard() == startup::DialogRegistrySemaphore());
    CHILD_CHECK(DialogCloseRequestGuard() != nullptr && DialogRegistryGuard() != nullptr);
  });
}

// A name taken by another kind of object makes the mutex impossible to make:
// start-up traces it and goes on without it.
TEST_F(StartupObjectsInProcess, KernelObjectThatCannotBeMadeIsTracedAndLeftOut) {
  std::string trace = folder_ + "/trace";
  EXPECT_CHILD_SUCCEEDS({
    platform::KernelHandle event = platform::CreateEventW(nullptr, true, false, u"MorwickScene");
    CHILD_CHECK(event != nullptr);
    CHILD_CHECK(!startup::ConstructStartupObjects());
    CHILD_CHECK(startup::StartupObjectsAlive());
    CHILD_CHECK(startup::SceneMutex() == nullptr);
    CHILD_CHECK(startup::SceneTimerSemaphore() != nullptr);
    CHILD_CHECK(
        ReadWholeFile(trace).find("startup: construct 15 3D-view mutex failed: Cannot create mutex\n") !=
        std::string::npos);
    CHILD_CHECK(ReadWholeFile(trace).find("MorwickScene created") == std::string::npos);
    CHILD_CHECK(ReadWholeFile(trace).find("startup: construct 21 plane and axis constants") !=
                std::string::npos);
  });
}

// The holder's folder goes at the process end only when it was made.
TEST_F(StartupObjectsInProcess, CreatedTemporaryFolderIsRemovedAtExit) {
  std::string made = folder_ + "/modelTemp1/sub";
  std::string kept = folder_ + "/kept";
  std::filesystem::create_directory(kept);
  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(startup::ConstructStartupObjects());
    CHILD_CHECK(platform::MakeDirectory((folder_ + "/modelTemp1").c_str()) == 0);
    CHILD_CHECK(platform::MakeDirectory(made.c_str()) == 0);
    std::ofstream(made + "/model.txt") << "x";
    startup::ModelTemporaryFolder()->path = (folder_ + "/modelTemp1").c_str();
    startup::ModelTemporaryFolder()->created = true;
  });
  EXPECT_NE(platform::GetFileAttributesA(folder_.c_str()), platform::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(platform::GetFileAttributesA((folder_ + "/modelTemp1").c_str()),
            platform::INVALID_FILE_ATTRIBUTES);

  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(startup::ConstructStartupObjects());
    startup::ModelTemporaryFolder()->path = kept.c_str();  // not made by this process
  });
  EXPECT_NE(platform::GetFileAttributesA(kept.c_str()), platform::INVALID_FILE_ATTRIBUTES);
}

// A folder the model objects make goes at exit with the start-up holder.
TEST_F(StartupObjectsInProcess, FolderMadeByTheModelObjectsIsRemovedAtExit) {
  std::string marker = folder_ + "/made.txt";
  EXPECT_CHILD_SUCCEEDS({
    CHILD_CHECK(startup::ConstructStartupObjects());
    CurrentModelTempFolder().userFolder = folder_.c_str();
    std::string made = CurrentModelTempFolder().Use();
    CHILD_CHECK(startup::ModelTemporaryFolder()->created);
    CHILD_CHECK(made.rfind(folder_, 0) == 0 && made.find("modelTemp") != std::string::npos);
    std::ofstream(made + "model.mdl") << "x";
    std::ofstream(marker) << made;
  });
  std::ifstream in(marker);
  std::string made;
  std::getline(in, made);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(platform::GetFileAttributesA(made.c_str()), platform::INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(platform::GetFileAttributesA(folder_.c_str()), platform::INVALID_FILE_ATTRIBUTES);
}

}  // namespace
