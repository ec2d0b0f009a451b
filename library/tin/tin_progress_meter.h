// The surface loaders' progress meter on the console: a title and a range,
// then a line each time the shown percentage changes. (A solid-model load
// reports to the application's ZnProgressMeter instead, model_progress.h.)
#pragma once

#include <cstdio>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/zn_tin.h"

class ZnConsoleProgressMeter {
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

// Every 5000 lines of a text load: the meter by the file's position, then
// "Loaded N points and M edges" to the surface's progress sink and, unless
// it is quiet, to the console.
inline void ReportTextLoadProgress(ZnTIN& tin, long at, long size, ZnConsoleProgressMeter& meter) {
  if (size > 0 && at >= 0) meter.Update(long((double(at) * 100 + double(size) - 1) / double(size)));
  char text[128];
  std::snprintf(text, sizeof text, Translate("Loaded %ld points and %ld edges\n"), long(tin.CountPoints()),
                long(tin.CountEdges()));
  if (ZnTIN::ProgressSink sink = tin.GetProgressSink()) sink(text);
  if (!tin.IsQuiet()) {
    std::snprintf(text, sizeof text, Translate("Loaded %ld points and %ld edges%c"), long(tin.CountPoints()),
                  long(tin.CountEdges()), '\r');
    ZnConsolePrint("%s", text);
  }
}

// The same with the position where the file stands.
inline void ReportTextLoadProgress(ZnTIN& tin, std::FILE* file, long size, ZnConsoleProgressMeter& meter) {
  ReportTextLoadProgress(tin, std::ftell(file), size, meter);
}
