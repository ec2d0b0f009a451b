// The progress meter a model load reports to: started with a title and a
// range, updated with values in that range, ended. The application supplies
// it (a bar, a status line); without one a load reports nothing here.
#pragma once

class ZnProgressMeter {
 public:
  virtual ~ZnProgressMeter() = default;
  virtual void Start(const char* title, int low, int high) = 0;
  virtual void Update(int value) = 0;
  virtual void End() = 0;
};
