// The library's progress meter on the console: a title and a range, then a
// line each time the shown percentage changes.
#pragma once

#include "qs_string/localisation.h"
#include "tin/console.h"

class ZnProgressMeter {
 public:
  void Start(const char* title, long low, long high) {
    title_ = title;
    low_ = low;
    high_ = high > low ? high : low + 1;
    shown_ = -1;
    running_ = true;
  }
  void Update(long value) {
    if (!running_) return;
    long percent = (value - low_) * 100 / (high_ - low_);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    if (percent == shown_) return;
    shown_ = percent;
    ZnConsolePrint("%s %ld%%\r", Translate(title_), percent);
  }
  void End() {
    if (running_) ZnConsolePrint("\n");
    running_ = false;
  }
  bool IsRunning() const { return running_; }

 private:
  const char* title_ = "";
  long low_ = 0, high_ = 1, shown_ = -1;
  bool running_ = false;
};
