// Child process of the synchronisation tests. Usage: sync_test_helper VERB NAME
// Reports on standard output, one line per step, and reads standard input
// where it must wait for the test.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "mthread/mutex.h"
#include "mthread/semaphore.h"

namespace {

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Blocks until the test writes a line or closes our input.
void AwaitGo() {
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string verb = argv[1];
  const char* name = argv[2];
  try {
    if (verb == "hold-mutex") {  // lock, report, hold until told
      Mutex mutex(false, name);
      mutex.Lock();
      Say("locked");
      AwaitGo();
      mutex.Unlock();
      return 0;
    }
    if (verb == "die-holding-mutex") {  // lock and end without unlocking
      Mutex mutex(false, name);
      mutex.Lock();
      Say("locked");
      AwaitGo();
      std::_Exit(3);
    }
    if (verb == "close-while-owned") {  // lock, close the handle, keep living
      {
        Mutex mutex(false, name);
        mutex.Lock();
      }
      Say("closed");
      AwaitGo();
      return 0;
    }
    if (verb == "crash-creating") {  // create objects, then be killed
      Mutex mutex(true, name);
      Semaphore semaphore(0, 5, (std::string(name) + ".sem").c_str());
      Say("created");
      std::raise(SIGKILL);
    }
    if (verb == "release-semaphore") {  // open with other counts, add two
      Semaphore semaphore(5, 5, name);
      Say(semaphore.Unlock() ? "released" : "release failed");
      Say(semaphore.Unlock() ? "released" : "release failed");
      return 0;
    }
    if (verb == "take-semaphore") {
      Semaphore semaphore(5, 5, name);
      Say(semaphore.TryLock(0) ? "taken" : "not taken");
      return 0;
    }
    if (verb == "make-mutex") {
      Mutex mutex(false, name);
      Say("made");
      return 0;
    }
    if (verb == "startup-objects") {  // what every instance of the program makes
      Mutex scene(false, "MorwickScene");
      Semaphore timer(1, 1, "MorwickSceneTimer");
      Say("ready");
      AwaitGo();
      return 0;
    }
  } catch (SyncException* error) {
    Say(error->GetMessage());
    error->Delete();
    return 1;
  }
  return 2;
}
