#include "gfxpick/gfxpick_app.h"
#include "platform/framework/cwinapp.h"

// The one application object, constructed before the run.
CgfxpickApp theApp;

int main(int argc, char** argv) { return framework::AfxWinMain(argc, argv); }
