// The progress bar on standard error, drawn only when that is a terminal and
// --quiet was not given. The surface library reports through its progress
// sink and its console; both are routed here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zntin {

class Progress {
 public:
  // Draws on `stream` (`columns` wide) when `enabled`.
  static void Configure(bool enabled, std::FILE* stream, int columns);
  static bool Enabled();

  // A phase of work; `total` 0 when its size is unknown.
  static void Begin(const std::string& title, uint64_t total = 0);
  static void Update(uint64_t done);
  static void End();

  // The surface library's progress sink (ZnTIN::SetProgressSink): counts of
  // the form "Inserted N points" move the bar of a phase whose total is the
  // point count; other texts become the bar's label.
  static void Sink(const char* text);
  // The library's console print hook: its warnings and errors go to
  // standard error (even with --quiet), its progress lines to the bar.
  static void Console(const char* text);

  // The bar's line for a state, `columns` wide at most (for tests).
  static std::string Line(const std::string& title, uint64_t done, uint64_t total, int columns);
};

// While it lives, the library's warnings and errors are held back: when
// the work fails, the one line that says why is all the user sees; when it
// succeeds (Release), they are shown.
class HeldConsole {
 public:
  HeldConsole();
  ~HeldConsole();  // drops what is still held
  HeldConsole(const HeldConsole&) = delete;
  HeldConsole& operator=(const HeldConsole&) = delete;
  void Release();
};

// Hooks the library's console and restores it when the command ends.
class ConsoleRoute {
 public:
  ConsoleRoute();
  ~ConsoleRoute();
  ConsoleRoute(const ConsoleRoute&) = delete;
  ConsoleRoute& operator=(const ConsoleRoute&) = delete;

 private:
  void (*previous_)(const char*);
};

}  // namespace zntin
