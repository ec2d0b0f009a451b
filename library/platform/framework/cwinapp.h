// The application object and the framework's entry that drives it.
//
// One CWinApp-derived object exists per process, as a global; its constructor
// registers it. The entry (AfxWinMain) records the arguments, calls
// InitInstance, and when that reports failure ends the run through
// ExitInstance, as the framework does for a failed initialisation. The
// application is also the thread object of the thread that made it.
#pragma once

#include "platform/dynamic_library.h"
#include "platform/framework/cwinthread.h"

namespace framework {

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  const char* appName() const { return appName_; }

  // Restart-manager support flags (the framework's value 1 is "restart only").
  unsigned restartManagerSupportFlags = 0;

 private:
  const char* appName_;
};

// The running application object, or null.
CWinApp* AfxGetApp();

// The module resources are taken from: the application's own (null) until
// set to a loaded library.
platform::LibraryHandle AfxGetResourceHandle();
void AfxSetResourceHandle(platform::LibraryHandle module);

// The framework's entry: returns the process exit status.
int AfxWinMain(int argc, char** argv);

}  // namespace framework
