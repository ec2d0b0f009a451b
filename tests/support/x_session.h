// Helpers for tests that drive real programs on a virtual X display: start
// Xvfb on a free display, start a program on it with its output in a file,
// find a window by its title, click at a point of a window, press keys,
// type, and take screenshots. Reusable by any test file (add x_session.cpp
// to its sources).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace x_session {

// The full path of a program on PATH, or empty.
std::string FindOnPath(const std::string& program);

// Why these tests cannot run here (a tool is missing), or empty.
std::string MissingTools();

// A private Xvfb server; stopped when this goes away.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts Xvfb (1280x800, 24 bits) on a display number it picks itself.
  // False with `*why` on failure.
  bool Start(std::string* why);
  // ":N".
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A program started on a display, with standard output and error in files.
class Program {
 public:
  // `environment` entries are set (empty value: removed) on top of ours.
  // `workingDir` (when not empty) is the program's current folder.
  Program(const std::vector<std::string>& argv, const std::string& display,
          const std::map<std::string, std::string>& environment, const std::string& outputDir,
          const std::string& workingDir = "");
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pid_ > 0; }
  // Waits until its standard output holds `line` (a whole line).
  bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout) const;
  std::string Output() const;
  std::string Errors() const;
  // Waits for it to end; its exit status, or nothing on timeout (it is then
  // killed).
  std::optional<int> Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// Runs an X tool (xdotool, import, ...) on `display`; its exit status, with
// its standard output in `*output`.
int RunTool(const std::vector<std::string>& argv, const std::string& display,
            std::string* output = nullptr);

// The X window id of a visible window whose title is exactly `title`;
// empty when none shows up in time.
std::string FindWindowByName(const std::string& display, const std::string& title,
                             std::chrono::milliseconds timeout);
// Gives the window the keyboard focus (no window manager needed).
bool FocusWindow(const std::string& display, const std::string& window);
// Moves the pointer to `x`,`y` relative to the window and clicks button 1.
bool ClickAt(const std::string& display, const std::string& window, int x, int y);
// A key stroke in xdotool's names ("Escape", "alt+F4", "Return") to the
// focused window, after focusing `window`.
bool PressKeys(const std::string& display, const std::string& window, const std::string& keys);
// Types `text` into the focused window, after focusing `window`.
bool TypeText(const std::string& display, const std::string& window, const std::string& text);
// What a window manager's close box does: WM_DELETE_WINDOW to the window.
bool SendCloseRequest(const std::string& display, const std::string& window);
// The whole screen as a PNG at `path`.
bool Screenshot(const std::string& display, const std::string& path);
// The colour of one pixel of a picture as "R,G,B", or empty.
std::string PixelAt(const std::string& picture, int x, int y);

}  // namespace x_session
