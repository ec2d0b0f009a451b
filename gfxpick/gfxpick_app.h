// The application object: all work happens in its initialisation entry.
#pragma once

#include "platform/framework/cwinapp.h"

class CgfxpickApp : public framework::CWinApp {
 public:
  CgfxpickApp();
  // Runs the whole flow and reports failure, so the process ends afterwards.
  bool InitInstance() override;
};
