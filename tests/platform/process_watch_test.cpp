// Whether a process runs, for this process, an ended child and ids that
// name no single process.
#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/process_watch.h"
#include "tests/support/processes.h"

namespace {

// The id of a child that has ended and been reaped.
unsigned long EndedChild() { return static_cast<unsigned long>(EndedChildProcessId()); }

TEST(ProcessWatch, RunningEndedAndNoProcess) {
  EXPECT_TRUE(platform::IsProcessRunning(platform::GetCurrentProcessId()));
  EXPECT_TRUE(platform::IsProcessRunning(static_cast<unsigned long>(ParentProcessId())));
  EXPECT_FALSE(platform::IsProcessRunning(EndedChild()));
  // 0 and ids beyond the range would address groups or every process.
  EXPECT_FALSE(platform::IsProcessRunning(0));
  EXPECT_FALSE(platform::IsProcessRunning(0xFFFFFFFFul));
}

}  // namespace
