/*
 * Checks the platform layer's Win32-style mutexes, semaphores and events inside one process:
 * ownership and recursion, counts and their limits, manual and automatic event resets, named
 * objects shared through files, the rules for names, and failures on bad names or handles. Each
 * KernelObjects test runs in a fresh folder that KernelFolderTest points ZN_KERNEL_DIR at and
 * finds empty at the end, so every test must close every handle it opens. The last test uses the
 * real choice of folder instead, so it saves and restores the variables it changes.
 */
#include "platform/kernel_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel_folder_fixture.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

// Runs `body` on another thread and returns its result.
template <typename Body>
auto OnOtherThread(Body body) {
  // Value-initialized so that the lambda can assign it; join finishes the write before the value
  // is returned.
  decltype(body()) result{};
  std::thread([&] { result = body(); }).join();
  return result;
}

using KernelObjects = KernelFolderTest;

TEST_F(KernelObjects, MutexIsRecursiveForItsOwnerOnly) {
  KernelHandle mutex = CreateMutexW(nullptr, false, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  // Waiting from another thread stands for another owner; the same thread would just take the
  // mutex once more.
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 20); }), WAIT_TIMEOUT);
  // Only the owning thread may release.
  EXPECT_FALSE(OnOtherThread([&] { return ReleaseMutex(mutex); }));
  // Taken twice above, so this first release leaves it held once.
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Still held once more.
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // A third release finds the mutex not owned and fails with ERROR_NOT_OWNER.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(OnOtherThread([&] {
              unsigned long result = WaitForSingleObject(mutex, 0);
              // Released inside the thread, so the mutex is not abandoned when the thread ends.
              ReleaseMutex(mutex);
              return result;
            }),
            WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(KernelObjects, InitiallyOwnedMutexBelongsToItsCreator) {
  KernelHandle mutex = CreateMutexW(nullptr, true, u"owned");
  ASSERT_NE(mutex, nullptr);
  // Created with initial ownership, so only the creating thread holds it.
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(KernelObjects, MutexOfAThreadThatEndedIsAbandonedOnce) {
  KernelHandle mutex = CreateMutexW(nullptr, false, u"abandoned");
  ASSERT_NE(mutex, nullptr);
  // The thread ends still holding the mutex, which abandons it.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  // The waiter that receives an abandoned mutex owns it.
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_ABANDONED);
  // The abandoned-mutex wait gave ownership to this thread, so others still time out.
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(KernelObjects, SemaphoreCountsAndBelongsToNoThread) {
  KernelHandle semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);  // not recursive
  long previous = -1;
  // The count rises from 0 to its maximum of 2, and `previous` receives the old count.
  EXPECT_TRUE(OnOtherThread([&] { return ReleaseSemaphore(semaphore, 2, &previous); }));
  EXPECT_EQ(previous, 0);
  // 2 + 1 would exceed the maximum of 2.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  // A release count of zero is refused as a parameter error.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  // The two waits took the count back to 0.
  EXPECT_EQ(WaitForSingleObject(semaphore, 10), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(KernelObjects, SemaphoreWaiterWakesOnRelease) {
  KernelHandle semaphore = CreateSemaphoreW(nullptr, 0, 1, u"wake");
  ASSERT_NE(semaphore, nullptr);
  std::atomic<unsigned long> result{WAIT_FAILED};
  // The waiter may start before or after the release; either way it gets WAIT_OBJECT_0.
  std::thread waiter([&] { result = WaitForSingleObject(semaphore, INFINITE); });
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  // The waiter consumed the only count.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(KernelObjects, SemaphoreCountsOutsideTheLimitsAreRefused) {
  struct Case {
    long initial, maximum;
  };
  // In order: a maximum of 0, a negative initial count, an initial count above the maximum, a
  // negative maximum.
  for (Case c : {Case{0, 0}, Case{-1, 1}, Case{2, 1}, Case{1, -5}}) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, u"limits"), nullptr)
        << c.initial << "/" << c.maximum;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(KernelObjects, EventsResetByHandOrByTheirWaiter) {
  KernelHandle manual = CreateEventW(nullptr, true, false, nullptr);
  // Automatic reset, created signaled.
  KernelHandle automatic = CreateEventW(nullptr, false, true, u"auto");
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // The first wait consumed the signal and reset the event.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  std::thread setter([&] { SetEvent(automatic); });
  // The setter may run before or during this wait; both orders end in WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(automatic));
}

TEST_F(KernelObjects, SecondCreateOpensTheSameObjectUnchanged) {
  KernelHandle first = CreateSemaphoreW(nullptr, 0, 3, u"shared");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // A create on a taken name opens the existing object and ignores the new counts;
  // ERROR_ALREADY_EXISTS tells the caller.
  KernelHandle second = CreateSemaphoreW(nullptr, 3, 3, u"shared");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Two distinct handles that reach one object.
  EXPECT_NE(first, second);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);  // the count stayed 0
  EXPECT_TRUE(ReleaseSemaphore(second, 1, nullptr));
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  // This third handle keeps the object alive after the first two close.
  KernelHandle opened = OpenSemaphoreW(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, false, u"shared");
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  // Still alive through the third handle.
  EXPECT_TRUE(ReleaseSemaphore(opened, 3, nullptr));
  EXPECT_FALSE(ReleaseSemaphore(opened, 1, nullptr));
  EXPECT_TRUE(CloseHandle(opened));
}

TEST_F(KernelObjects, ObjectGoesWithItsLastHandle) {
  KernelHandle mutex = CreateMutexW(nullptr, false, u"short-lived");
  ASSERT_NE(mutex, nullptr);
  // A named object makes files in the folder.
  EXPECT_FALSE(Leftovers().empty());
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, false, u"short-lived"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // After the last close there is no file left, not even the lock file.
  EXPECT_TRUE(Leftovers().empty());
}

// The folder's protocol (docs/sync.md): an object file nobody holds, as a
// crashed creator leaves it, counts as absent on opening and is removed; a
// creation over it starts a fresh object; the last close leaves no file, the
// lock file included.
TEST_F(KernelObjects, AFileNobodyHoldsIsAbsentAndRemadeFresh) {
  // The file that the name "stray" uses, in the "obj-" form shown here.
  const std::string stray = folder_ + "/obj-stray";
  // Both an empty file and bytes that are no object block.
  for (const char* leftover : {"", "not a block at all, as a crash mid-creation can leave"}) {
    SCOPED_TRACE(std::string("leftover of ") + std::to_string(std::strlen(leftover)) + " bytes");
    std::ofstream(stray, std::ios::binary) << leftover;
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, false, u"stray"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The failed open also removed the leftover file.
    EXPECT_FALSE(std::filesystem::exists(stray));

    std::ofstream(stray, std::ios::binary) << leftover;
    KernelHandle created = CreateSemaphoreW(nullptr, 1, 1, u"stray");
    ASSERT_NE(created, nullptr);
    // A fresh object with its own count of 1, not the leftover's contents.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // a new object, not the leftover
    EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(created));
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(KernelObjects, ANameBelongsToOneKind) {
  struct Case {
    const char* taken;
    const char* wanted;
  };
  auto create = [](const std::string& kind, const char16_t* name) {
    if (kind == "mutex") return CreateMutexW(nullptr, false, name);
    if (kind == "semaphore") return CreateSemaphoreW(nullptr, 1, 1, name);
    return CreateEventW(nullptr, false, false, name);
  };
  auto open = [](const std::string& kind, const char16_t* name) {
    if (kind == "mutex") return OpenMutexW(SYNCHRONIZE, false, name);
    if (kind == "semaphore") return OpenSemaphoreW(SYNCHRONIZE, false, name);
    return OpenEventW(SYNCHRONIZE, false, name);
  };
  for (Case c : {Case{"event", "mutex"}, Case{"event", "semaphore"}, Case{"mutex", "semaphore"},
                 Case{"semaphore", "event"}}) {
    // The holder keeps the name taken by one kind during the checks.
    KernelHandle holder = create(c.taken, u"contested");
    ASSERT_NE(holder, nullptr);
    SetLastError(0);
    EXPECT_EQ(create(c.wanted, u"contested"), nullptr) << c.taken << " then " << c.wanted;
    // A name held by another kind fails with ERROR_INVALID_HANDLE, both on create and on open.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(open(c.wanted, u"contested"), nullptr) << c.taken << " then " << c.wanted;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(holder));
    // Once the name is free again, any kind may take it.
    KernelHandle taker = create(c.wanted, u"contested");
    EXPECT_NE(taker, nullptr);
    EXPECT_TRUE(CloseHandle(taker));
  }
}

TEST_F(KernelObjects, NamesStayInsideTheFolderAndStayDistinct) {
  // A slash, its percent-escaped spelling, a parent step, a backslash, a non-ASCII letter and a
  // case change; each must become its own file inside the folder.
  const char16_t* names[] = {u"a/b",           u"a%2Fb",     u"../escape",
                             u"Global\\scene", u"caf\u00e9", u"A/B"};
  std::vector<KernelHandle> handles;
  for (const char16_t* name : names) {
    handles.push_back(CreateSemaphoreW(nullptr, 0, 1, name));
    ASSERT_NE(handles.back(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "names must not collide";
  }
  // Six objects plus the lock file make seven entries, so nothing went into a subfolder.
  EXPECT_EQ(Leftovers().size(), std::size(names) + 1);  // the objects and the lock file
  // "../escape" made no file beside the test folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_).parent_path() / "escape"));
  for (KernelHandle handle : handles) EXPECT_TRUE(CloseHandle(handle));
}

// Every name the platform allows works, however long its encoding: blanks,
// Greek and CJK letters and surrogate pairs up to 260 UTF-16 units, and
// names that differ only at their very end.
TEST_F(KernelObjects, EveryNameUpTo260UnitsWorksAndStaysDistinct) {
  std::u16string surrogates;
  // Each emoji takes two UTF-16 units, so 130 of them make 260 units.
  for (int i = 0; i < 130; ++i) surrogates += u"\U0001F600";
  // In UTF-8 these run from 84 bytes (42 Greek or 28 CJK letters) to 780 bytes (260 CJK letters);
  // pairs like 260 blanks and 259 blanks plus "x" differ only in their last unit.
  const std::u16string names[] = {
      std::u16string(260, u' '),        std::u16string(259, u' ') + u"x",
      std::u16string(260, u'\u03b1'),   std::u16string(259, u'\u03b1') + u"\u03b2",
      std::u16string(260, u'\u4e2d'),   std::u16string(42, u'\u03b1'),
      std::u16string(28, u'\u4e2d'),    std::u16string(85, u' '),
      surrogates,                       std::u16string(260, u'%'),
  };
  std::vector<KernelHandle> handles;
  for (const std::u16string& name : names) {
    handles.push_back(CreateMutexW(nullptr, false, name.c_str()));
    ASSERT_NE(handles.back(), nullptr) << name.size();
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "names must not collide";
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_LE(entry.path().filename().string().size(), 255u);
  // The same name again opens the same object.
  ASSERT_EQ(WaitForSingleObject(handles[2], 0), WAIT_OBJECT_0);
  KernelHandle again = OpenMutexW(SYNCHRONIZE, false, names[2].c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(again, 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(handles[2]));
  EXPECT_TRUE(CloseHandle(again));
  for (KernelHandle handle : handles) EXPECT_TRUE(CloseHandle(handle));
  // One unit past the 260 that works above.
  std::u16string tooLong(261, u'n');
  EXPECT_EQ(CreateMutexW(nullptr, false, tooLong.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

// Threads that update a plain counter under the lock lose no update.
TEST_F(KernelObjects, LocksExcludeUnderContention) {
  struct Case {
    const char* kind;
    KernelHandle handle;
    bool (*release)(KernelHandle);
  };
  // The two release calls differ in signature; the lambda captures nothing, so it converts to the
  // function pointer.
  const Case cases[] = {
      {"mutex", CreateMutexW(nullptr, false, u"contended-mutex"), ReleaseMutex},
      {"semaphore", CreateSemaphoreW(nullptr, 1, 1, u"contended-semaphore"),
       [](KernelHandle h) { return ReleaseSemaphore(h, 1, nullptr); }},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.kind;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
          // Short time-outs too, so the timed path is part of the race.
          while (WaitForSingleObject(c.handle, i % 2 ? 1 : INFINITE) != WAIT_OBJECT_0) {
          }
          // Read, yield, then write: without mutual exclusion, updates would be lost and the total
          // would fall short.
          long seen = counter;
          std::this_thread::yield();
          counter = seen + 1;
          c.release(c.handle);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 threads of 2000 increments each.
    EXPECT_EQ(counter, 4 * 2000) << c.kind;
    EXPECT_TRUE(CloseHandle(c.handle));
  }
}

TEST_F(KernelObjects, ANameTakenByAnotherFileFails) {
  // A folder sitting on the object's file name blocks its creation.
  std::filesystem::create_directory(std::filesystem::path(folder_) / "obj-squatted");
  EXPECT_EQ(CreateMutexW(nullptr, false, u"squatted"), nullptr);
  std::filesystem::remove(std::filesystem::path(folder_) / "obj-squatted");
  KernelHandle mutex = CreateMutexW(nullptr, false, u"squatted");  // free again
  EXPECT_NE(mutex, nullptr);
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(KernelObjects, BadNamesAndHandlesFailCleanly) {
  // A high surrogate with no low one after it is not valid UTF-16.
  const char16_t loneSurrogate[] = {u'x', 0xD800, 0};
  EXPECT_EQ(CreateMutexW(nullptr, false, loneSurrogate), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  std::u16string tooLong(300, u'n');
  EXPECT_EQ(CreateMutexW(nullptr, false, tooLong.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // Opening needs a name; nullptr fails.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, false, nullptr), nullptr);

  KernelHandle semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  ASSERT_TRUE(CloseHandle(semaphore));
  // A handle that is already closed is refused.
  EXPECT_FALSE(CloseHandle(semaphore));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  KernelHandle event = CreateEventW(nullptr, true, false, nullptr);
  // An event handle passed to the mutex call.
  EXPECT_FALSE(ReleaseMutex(event));  // the wrong kind of object
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  EXPECT_TRUE(CloseHandle(event));
}

// A runtime folder that no longer exists (after su, or a session that has
// ended) falls back to the per-user shared-memory folder.
TEST(KernelObjectFolder, MissingRuntimeFolderFallsBackToSharedMemory) {
  const char* kernelDir = std::getenv("ZN_KERNEL_DIR");
  std::string savedKernelDir = kernelDir ? kernelDir : "";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string savedRuntime = runtime ? runtime : "";
  UnsetEnvironment("ZN_KERNEL_DIR");
  SetEnvironment("XDG_RUNTIME_DIR", "/nonexistent/zn-runtime-gone");
  // The expected fallback is /dev/shm when it exists, else the temporary folder, plus "zn-" and
  // the user tag: /dev/shm/zn-1000 for user id 1000.
  std::string expected = (std::filesystem::is_directory("/dev/shm")
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path()) /
                         ("zn-" + PerUserTag());
  // Remembered, so that the folder is removed at the end only when this test made it.
  bool existed = std::filesystem::exists(expected);
  std::string folder = KernelObjectFolder();
  EXPECT_EQ(folder, expected);
  // The last letter varies with the pid: pid 27 gives 27 % 26 = 1, so the name is "zn-fallback-b".
  std::u16string name = u"zn-fallback-" + std::u16string(1, char16_t(u'a' + platform::GetCurrentProcessId() % 26));
  KernelHandle mutex = CreateMutexW(nullptr, false, name.c_str());
  EXPECT_NE(mutex, nullptr);
  if (mutex) EXPECT_TRUE(CloseHandle(mutex));
  // The missing runtime folder was not created along the way.
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/zn-runtime-gone"));
  std::error_code ignored;
  // remove deletes only an empty folder, and with an error_code it reports failure instead of
  // throwing.
  if (!existed) std::filesystem::remove(expected, ignored);  // leave nothing behind
  // Restores both variables as they were before the test.
  if (runtime) SetEnvironment("XDG_RUNTIME_DIR", savedRuntime.c_str());
  else UnsetEnvironment("XDG_RUNTIME_DIR");
  if (kernelDir) SetEnvironment("ZN_KERNEL_DIR", savedKernelDir.c_str());
}

}  // namespace
