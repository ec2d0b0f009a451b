#include "gfxpick/gfxpick_app.h"
#include "gfxpick/raw_arguments.h"
#include "platform/framework/cwinapp.h"
#include "startup/startup_objects.h"

// The start-up objects, in their fixed order and in this one translation
// unit so that the order holds: the framework's state, the application
// object, then the library's globals (each registers its exit action as it
// is made, so the process end undoes them in reverse).
static startup::FrameworkModuleState frameworkModuleState;
CgfxpickApp theApp;
static const bool startupObjectsReady = startup::ConstructStartupObjects();

int main(int argc, char** argv) {
  KeepRawArguments(argc, argv);
  return framework::AfxWinMain(argc, argv);
}
