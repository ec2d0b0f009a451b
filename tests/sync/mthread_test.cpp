/*
 * Checks that Exception keeps its own copies of its texts, and that Mutex and Semaphore report
 * failed creation by throwing a heap-allocated SyncException pointer, which the catcher releases
 * with Delete. Tests that touch kernel objects run under the KernelFolderTest fixture. The mutexes
 * here are recursive for the thread that owns them, so OnOtherThread asks ownership questions from
 * a thread that holds nothing. The rest checks that the lock wrappers release only what they took,
 * and how an abandoned mutex is handled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "kernel_folder_fixture.h"
#include "mthread/exception.h"
#include "mthread/mutex.h"
#include "mthread/semaphore.h"
#include "platform/kernel_objects.h"

namespace {

using Locks = KernelFolderTest;

// Runs `body` on another thread and returns its result.
template <typename Body>
auto OnOtherThread(Body body) {
  decltype(body()) result{};
  // The lambda captures result and body by reference, so join must finish before the function
  // returns the result.
  std::thread([&] { result = body(); }).join();
  return result;
}

// Null becomes "(null)" so that string comparisons work on null pointers and print both sides.
std::string Text(const char* text) { return text ? text : "(null)"; }

TEST(Exceptions, CopyTheirTextsAndKeepNull) {
  struct Case {
    const char* type;
    int code;
    const char* message;
  };
  for (Case c : {Case{"Exception", 7, "boom"}, Case{nullptr, 0, nullptr}, Case{"T", -1, ""}}) {
    std::string message = c.message ? c.message : "";
    Exception error(c.type, c.code, c.message ? message.c_str() : nullptr);
    // With the first case the local buffer becomes "Xoom", while the expectations below still
    // compare against "boom".
    if (!message.empty()) message[0] = 'X';  // the exception keeps its own copy
    EXPECT_EQ(Text(error.GetTypeName()), Text(c.type));
    EXPECT_EQ(Text(error.GetMessage()), Text(c.message));
    EXPECT_EQ(error.GetCode(), c.code);
  }
  Exception* sync = new SyncException(1, "Cannot create mutex");
  EXPECT_STREQ(sync->GetTypeName(), "SyncException");
  sync->Delete();
}

TEST_F(Locks, CreationFailuresThrowSyncExceptionByPointer) {
  // An event already holds the name "taken", and creating a mutex or a semaphore under that name
  // is expected to throw.
  platform::KernelHandle event = platform::CreateEventW(nullptr, false, false, u"taken");
  ASSERT_NE(event, nullptr);
  struct Case {
    bool mutex;
    const char* message;
  };
  for (Case c : {Case{true, "Cannot create mutex"}, Case{false, "Cannot create Semaphore"}}) {
    bool thrown = false;
    try {
      if (c.mutex) {
        Mutex mutex(false, "taken");
      } else {
        Semaphore semaphore(1, 1, u"taken");
      }
    } catch (SyncException* error) {
      thrown = true;
      EXPECT_STREQ(error->GetMessage(), c.message);
      EXPECT_STREQ(error->GetTypeName(), "SyncException");
      EXPECT_EQ(error->GetCode(), 1);
      error->Delete();
    }
    EXPECT_TRUE(thrown) << c.message;
  }
  bool thrown = false;
  try {
    Semaphore semaphore(2, 1);  // counts no semaphore can have
  } catch (SyncException* error) {
    thrown = true;
    error->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(platform::CloseHandle(event));
}

TEST_F(Locks, SecondMutexOfANameOpensTheFirst) {
  Mutex first(true, "scene");
  Mutex second(false, u"scene");
  // Held by this thread through `first`: recursive through `second` too.
  EXPECT_TRUE(second.TryLock(0));
  EXPECT_TRUE(second.Unlock());
  EXPECT_FALSE(OnOtherThread([&] { return second.TryLock(0); }));
  EXPECT_TRUE(first.Unlock());
  // Ownership was taken once at creation and once by TryLock, and the Unlock calls on second and
  // first gave both back, so this third Unlock has nothing left to release.
  EXPECT_FALSE(first.Unlock());
  // An existing mutex is opened unowned, whatever the second creator asks.
  Mutex third(true, "scene");
  EXPECT_TRUE(OnOtherThread([&] {
    bool locked = third.TryLock(0);
    // Unlocking before the thread ends keeps the mutex from being left owned by a finished thread.
    third.Unlock();
    return locked;
  }));
}

// Names longer than a file name once encoded (42 Greek letters, 28 CJK
// characters, 85 blanks) make objects like any other name.
TEST_F(Locks, LongNamesMakeObjects) {
  // Each name is 84 bytes: 42 two-byte sequences or 28 three-byte ones. The blank name is 85
  // bytes.
  std::string greek, cjk;
  for (int i = 0; i < 42; ++i) greek += "\xce\xb1";
  for (int i = 0; i < 28; ++i) cjk += "\xe4\xb8\xad";
  for (const std::string& name : {greek, cjk, std::string(85, ' ')}) {
    Mutex first(true, name.c_str());
    Mutex second(false, name.c_str());  // opens the first
    EXPECT_FALSE(OnOtherThread([&] { return second.TryLock(0); })) << name;
    EXPECT_TRUE(first.Unlock());
    // The suffix keeps the semaphore's name apart from the mutex made in the same pass.
    Semaphore semaphore(1, 1, (name + "s").c_str());
    EXPECT_TRUE(semaphore.TryLock(0));
    EXPECT_TRUE(semaphore.Unlock());
  }
}

TEST_F(Locks, SemaphoreOpenedByNameKeepsItsCount) {
  Semaphore first(1, 1, "MorwickSceneTimer");
  WaitingSingleLock hold(&first, false);
  EXPECT_TRUE(hold.Lock(0));
  // The name already exists, so counts of 1 and 1 are not applied, and the count taken by hold
  // stays taken.
  Semaphore second(1, 1, "MorwickSceneTimer");
  EXPECT_FALSE(second.TryLock(0));
}

TEST_F(Locks, BusyGuardRefusesUntilTheFirstHolderGoes) {
  Semaphore guard(1, 1);
  {
    WaitingSingleLock first(&guard, false);
    EXPECT_TRUE(first.Lock(0));
    EXPECT_TRUE(first.Lock(0));  // already locked: no second count taken
    WaitingSingleLock second(&guard, false);
    EXPECT_FALSE(second.Lock(0));
    EXPECT_FALSE(second.IsLocked());
  }
  WaitingSingleLock third(&guard, false);
  EXPECT_TRUE(third.Lock(0));
}

TEST_F(Locks, SingleLockTouchesOnlyWhatItLocked) {
  Semaphore semaphore(2, 2);
  { SingleLock idle(&semaphore, false); }
  {
    SingleLock holder(&semaphore, true);
    holder.Lock();  // locks once only
    // The holder has one of the two counts, so exactly one more is available.
    EXPECT_TRUE(semaphore.TryLock(0));
    EXPECT_FALSE(semaphore.TryLock(0));
    EXPECT_TRUE(semaphore.Unlock());
    holder.Unlock();
    holder.Unlock();  // unlocks at most once
  }
  // Both counts back, and no more than two.
  EXPECT_TRUE(semaphore.TryLock(0));
  EXPECT_TRUE(semaphore.TryLock(0));
  EXPECT_FALSE(semaphore.TryLock(0));
  EXPECT_TRUE(semaphore.Unlock());
  EXPECT_TRUE(semaphore.Unlock());
  EXPECT_FALSE(semaphore.Unlock());
}

TEST_F(Locks, WaitingSingleLockWithLockNowWaitsForTheHolder) {
  Mutex mutex(false, nullptr);
  mutex.Lock();
  std::thread other([&] {
    WaitingSingleLock lock(&mutex, true);
    EXPECT_TRUE(lock.IsLocked());
  });
  mutex.Unlock();
  other.join();
  // The wrapper released the mutex when the thread's lambda ended.
  EXPECT_TRUE(mutex.TryLock(0));
  EXPECT_TRUE(mutex.Unlock());
}

TEST_F(Locks, AbandonedMutexIsNotLockedAndNotKept) {
  Mutex mutex(false, "left");
  // The thread ends still owning the mutex, which leaves it abandoned.
  std::thread([&] { mutex.Lock(); }).join();
  WaitingSingleLock lock(&mutex, false);
  EXPECT_FALSE(lock.Lock(0));
  // The ownership the failed attempt received was given back.
  EXPECT_TRUE(OnOtherThread([&] {
    bool locked = mutex.TryLock(0);
    mutex.Unlock();
    return locked;
  }));
  // A zero wait succeeds now, and this thread owns the mutex until the Unlock below.
  EXPECT_EQ(mutex.Wait(0), platform::WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Unlock());
}

}  // namespace
