// Globals of a program's own file are constructed before or after the
// framework's as the linker orders the files; here they come first, as the
// test's file is linked before the framework library.
#include <gtest/gtest.h>

#include <thread>

#include "platform/framework/cwinapp.h"

namespace {

// A thread object made on the main thread before the application, then the
// application: the application answers for the main thread once the first
// is gone, which it can only if what its constructor recorded survives the
// framework's own static initialisation.
framework::CWinThread* earlyThreadObject = new framework::CWinThread;
framework::CWinApp theTestApp("order");

TEST(ApplicationThread, RecordedBeforeTheFrameworksGlobalsAndKept) {
  ASSERT_EQ(framework::AfxGetApp(), &theTestApp);
  EXPECT_EQ(framework::AfxGetThread(), earlyThreadObject);
  delete earlyThreadObject;
  earlyThreadObject = nullptr;
  EXPECT_EQ(framework::AfxGetThread(), &theTestApp);
  framework::CWinThread* other = &theTestApp;
  std::thread([&] { other = framework::AfxGetThread(); }).join();
  EXPECT_EQ(other, nullptr);  // another thread has no thread object
}

}  // namespace
