// The kernel side on the Windows API (run under Wine): named objects are the
// system's, libraries come from the system folder only, files are replaced
// in one step, folders follow their override variables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/kernel_objects.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

// A name no other test process uses.
std::u16string UniqueName(const std::string& stem) {
  return ToUtf16Lossy("zn-" + stem + "-" + std::to_string(GetCurrentProcessId()));
}

TEST(WindowsKernelObjects, AMutexWhoseThreadEndsIsHandedOnAbandoned) {
  std::u16string name = UniqueName("abandoned");
  std::thread([&] {
    KernelHandle held = CreateMutexW(nullptr, true, name.c_str());
    ASSERT_NE(held, nullptr);
    // Ends owning it; the handle stays open, so the object lives on.
  }).join();
  KernelHandle mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, false, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 2000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(WindowsKernelObjects, ANamedObjectLivesWhileAHandleDoes) {
  std::u16string name = UniqueName("semaphore");
  KernelHandle first = CreateSemaphoreW(nullptr, 0, 2, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  KernelHandle again = CreateSemaphoreW(nullptr, 2, 2, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The same object, unchanged by the second create: one release, one wait.
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
  long previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(first, 1, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  // A name held by another kind of object.
  EXPECT_EQ(CreateMutexW(nullptr, false, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(first);
  CloseHandle(again);
  EXPECT_EQ(OpenSemaphoreW(SYNCHRONIZE, false, name.c_str()), nullptr);
}

class WindowsFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    UnsetEnvironment("ZN_SYSTEM_DIR");
    UnsetEnvironment("ZN_TEMP_DIR");
  }
  TempFolder folder_{"zn-windows-kernel"};
};

TEST_F(WindowsFiles, ABareLibraryNameIsTakenFromTheSystemFolderOnly) {
  const std::string bin = ZN_BINARY_DIR "/bin";  // the DLLs and this program
  SetEnvironment("ZN_SYSTEM_DIR", bin);
  LibraryHandle settings = LoadLibraryA("QsSettings.dll");
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(GetProcAddress(settings, "OpenIni"), nullptr);
  EXPECT_EQ(GetProcAddress(settings, "NoSuchExport"), nullptr);
  FreeLibrary(settings);
  // Beside the program is not where a library is looked for.
  SetEnvironment("ZN_SYSTEM_DIR", folder_.path());
  EXPECT_EQ(LoadLibraryA("QsSettings.dll"), nullptr);
  // The system's own separators, whatever the variable used.
  std::string expected = folder_.path() + "\\nvapi64.dll";
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(MapLibraryName("nvapi64.dll"), expected);
}

TEST_F(WindowsFiles, FoldersFollowTheirOverrideElseTheSystem) {
  SetEnvironment("ZN_TEMP_DIR", folder_.path() + "/over/");
  EXPECT_EQ(GetFolderPath(Folder::Temp), folder_.path() + "/over");
  UnsetEnvironment("ZN_TEMP_DIR");
  std::string temp = GetFolderPath(Folder::Temp);
  EXPECT_TRUE(std::filesystem::is_directory(temp)) << temp;
  UnsetEnvironment("ZN_SYSTEM_DIR");
  std::string system = GetSystemDirectory();
  EXPECT_TRUE(std::filesystem::exists(system + "\\kernel32.dll")) << system;
}

TEST_F(WindowsFiles, AReplacedFileHasTheNewContentAndNoTemporaryIsLeft) {
  std::string path = folder_.Write("settings.ini", "old content\r\n");
  const std::string fresh = "[section]\r\nkey=value\r\n";
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), fresh.data(), fresh.size()));
  EXPECT_EQ(ReadWholeFile(path), fresh);
  std::string created = folder_ / "new.ini";
  ASSERT_TRUE(ReplaceFileAtomically(created.c_str(), "x", 1));
  EXPECT_EQ(ReadWholeFile(created), "x");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    ++entries;
  EXPECT_EQ(entries, 2);
  // A folder that does not exist cannot take the file.
  std::string nowhere = folder_ / "missing/settings.ini";
  EXPECT_FALSE(ReplaceFileAtomically(nowhere.c_str(), "x", 1));
}

TEST_F(WindowsFiles, AFolderLockIsHeldAgainstOtherThreadsUntilUnlocked) {
  FolderLock* lock = LockFolder(folder_.path().c_str());
  ASSERT_NE(lock, nullptr);
  std::atomic<bool> taken = false;
  std::thread other([&] {
    FolderLock* second = LockFolder(folder_.path().c_str());
    taken = true;
    UnlockFolder(second);
  });
  // The other thread is still waiting after a pause; it gets the lock once
  // this one lets go.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken);
  UnlockFolder(lock);
  other.join();
  EXPECT_TRUE(taken);
}

}  // namespace
