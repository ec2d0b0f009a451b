/*
 * Keeps the application object and the resource module in file globals. Constructing an
 * application registers it, and it unregisters only while it is still the registered one.
 * AfxWinMain drives InitInstance, then Run.
 */
#include "platform/framework/cwinapp.h"

#include "platform/process.h"

namespace framework {
namespace {
CWinApp* currentApp = nullptr;
platform::LibraryHandle resourceModule = nullptr;
}  // namespace

platform::LibraryHandle AfxGetResourceHandle() { return resourceModule; }
void AfxSetResourceHandle(platform::LibraryHandle module) { resourceModule = module; }

CWinApp::CWinApp(const char* appName) : appName_(appName) { currentApp = this; }

CWinApp::~CWinApp() {
  if (currentApp == this) currentApp = nullptr;
}

CWinApp* AfxGetApp() { return currentApp; }

int AfxWinMain(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  CWinApp* app = AfxGetApp();
  // Without a constructed application object, the entry returns -1.
  if (!app) return -1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

}  // namespace framework
