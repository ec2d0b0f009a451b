// Named objects seen from two processes: the test and the helper program.
#include <gtest/gtest.h>

#include "kernel_folder_fixture.h"
#include "mthread/mutex.h"
#include "mthread/semaphore.h"
#include "platform/kernel_objects.h"
#include "platform/last_error.h"
#include "tests/support/child_process.h"

namespace {

using namespace platform;

const std::string kHelper = ZN_BINARY_DIR "/bin/sync_test_helper";
using CrossProcess = KernelFolderTest;

TEST_F(CrossProcess, MutexHeldByAChildIsTaken) {
  PipedChildProcess child(kHelper, {"hold-mutex", "held"});
  ASSERT_EQ(child.ReadLine(), "locked");
  {
    Mutex mutex(false, "held");
    EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT);
    EXPECT_FALSE(mutex.TryLock(20));
    EXPECT_FALSE(mutex.Unlock());  // not ours to release
    child.Go();
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(mutex.Wait(INFINITE), WAIT_OBJECT_0);  // released, not abandoned
    EXPECT_TRUE(mutex.Unlock());
  }
}

TEST_F(CrossProcess, ChildThatDiesHoldingTheMutexLeavesItAbandoned) {
  Mutex mutex(false, "dying");
  PipedChildProcess child(kHelper, {"die-holding-mutex", "dying"});
  ASSERT_EQ(child.ReadLine(), "locked");
  EXPECT_FALSE(mutex.TryLock(0));
  child.Go();
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_EQ(mutex.Wait(INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);  // abandonment is reported once
  EXPECT_TRUE(mutex.Unlock());
}

TEST_F(CrossProcess, MutexClosedByItsOwnerStaysOwnedUntilTheOwnerEnds) {
  Mutex mutex(false, "kept");
  PipedChildProcess child(kHelper, {"close-while-owned", "kept"});
  ASSERT_EQ(child.ReadLine(), "closed");
  EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT);
  child.Go();
  EXPECT_EQ(child.Wait(), 0);
  // Bounded, so that a lost abandonment fails instead of hanging.
  EXPECT_EQ(mutex.Wait(10000), WAIT_ABANDONED);
  EXPECT_TRUE(mutex.Unlock());
}

TEST_F(CrossProcess, TwoProcessesShareOneSemaphoreCount) {
  Semaphore semaphore(0, 5, "counted");
  int status = -1;
  // The child opens it with other counts (ignored) and adds two.
  EXPECT_EQ(RunToEnd(kHelper, {"release-semaphore", "counted"}, &status), "released\nreleased\n");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(semaphore.TryLock(0));
  EXPECT_EQ(RunToEnd(kHelper, {"take-semaphore", "counted"}), "taken\n");
  EXPECT_FALSE(semaphore.TryLock(0));
  EXPECT_EQ(RunToEnd(kHelper, {"take-semaphore", "counted"}), "not taken\n");
}

TEST_F(CrossProcess, NameOfAnEventCannotBecomeAMutex) {
  KernelHandle event = CreateEventW(nullptr, true, false, u"signal");
  ASSERT_NE(event, nullptr);
  int status = -1;
  EXPECT_EQ(RunToEnd(kHelper, {"make-mutex", "signal"}, &status), "Cannot create mutex\n");
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(RunToEnd(kHelper, {"make-mutex", "signal"}, &status), "made\n");
}

TEST_F(CrossProcess, CrashedCreatorLeavesNothingForALaterRun) {
  PipedChildProcess child(kHelper, {"crash-creating", "crashed"});
  EXPECT_EQ(child.ReadLine(), "created");
  EXPECT_EQ(child.Wait(), 128 + 9);
  // Its files may remain, but nobody holds them: they count as absent.
  EXPECT_EQ(OpenSemaphoreW(SYNCHRONIZE, false, u"crashed.sem"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  Mutex mutex(false, "crashed");
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);  // fresh: neither owned nor abandoned
  EXPECT_TRUE(mutex.Unlock());
  Semaphore semaphore(1, 1, "crashed.sem");
  EXPECT_TRUE(semaphore.TryLock(0));  // the new count, not the crashed one's 0
}

TEST_F(CrossProcess, InstancesShareTheStartupObjectsWithoutBlocking) {
  PipedChildProcess first(kHelper, {"startup-objects", "-"});
  PipedChildProcess second(kHelper, {"startup-objects", "-"});
  EXPECT_EQ(first.ReadLine(), "ready");
  EXPECT_EQ(second.ReadLine(), "ready");
  // One object of each name for both.
  size_t objects = 0;
  for (const std::string& name : Leftovers()) objects += name.rfind("obj-", 0) == 0;
  EXPECT_EQ(objects, 2u);
  KernelHandle scene = OpenMutexW(SYNCHRONIZE, false, u"MorwickScene");
  EXPECT_NE(scene, nullptr);
  EXPECT_TRUE(CloseHandle(scene));
  first.Go();
  second.Go();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
}

}  // namespace
