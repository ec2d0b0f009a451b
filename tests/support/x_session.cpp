/*
 * Drives programs on an X display for tests by forking children. Spawn execs a program with a
 * chosen environment and output descriptors, and WaitFor and Stop poll a child and end it.
 * VirtualDisplay runs Xvfb and learns its display number through a pipe, and Program runs the
 * program under test with its output in files. The xdotool, import and convert wrappers all go
 * through RunTool, which resolves the tool on PATH (execve does no search) and captures its output
 * in a temporary file.
 */
#include "tests/support/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace x_session {
namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The current environment with `changes` applied (empty value: removed).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // An entry without '=' makes find return npos, so substr keeps the whole entry as its key.
    std::string key = entry.substr(0, entry.find('='));
    // Every variable named in `changes` is dropped here and re-added below only with a non-empty
    // value, so {"X", ""} removes X.
    if (!changes.count(key)) out.push_back(entry);
  }
  for (const auto& [key, value] : changes)
    if (!value.empty()) out.push_back(key + "=" + value);
  return out;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  // The pointers point into `strings`, which must stay alive and unresized while they are used;
  // Spawn keeps its own copies until execve.
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Forks and execs `argv` with `env`; standard output and error go to the
// given descriptors (-1: /dev/null).
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, int out, int err,
            const std::string& workingDir = "") {
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = ::fork();
  // The parent returns the child's pid (or -1 when fork failed); only the child goes on.
  if (pid != 0) return pid;
  // Exit 126 tells a bad working folder apart from 127, a failed exec.
  if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
  // Standard input is always /dev/null, so a child never waits on the test's terminal.
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(out >= 0 ? out : null, 1);
  ::dup2(err >= 0 ? err : null, 2);
  ::execve(args[0], args.data(), envp.data());
  ::_exit(127);
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Shell-style status: exit 3 gives 3, and a death by SIGKILL (9) gives 128 + 9 = 137.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A waitpid error, for example on a pid that was already reaped, also gives no status.
    if (done < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  // A zero timeout only reaps a child that has already ended, so an ended child gets no signal.
  if (WaitFor(pid, 0ms)) return;
  ::kill(pid, SIGTERM);
  // SIGTERM first, with two seconds to exit, then SIGKILL and another two seconds to reap.
  if (!WaitFor(pid, 2000ms)) {
    ::kill(pid, SIGKILL);
    WaitFor(pid, 2000ms);
  }
}

}  // namespace

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string MissingTools() {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (FindOnPath(tool).empty()) return std::string(tool) + " is not installed";
  return {};
}

VirtualDisplay::~VirtualDisplay() { Stop(pid_); }

bool VirtualDisplay::Start(std::string* why) {
  std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    *why = "Xvfb is not installed";
    return false;
  }
  // Xvfb picks a free display itself and writes its number to the pipe.
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    *why = "no pipe";
    return false;
  }
  // -displayfd gets the write end's descriptor number, which Xvfb inherits across fork and execve;
  // -noreset keeps the server up when its last client leaves.
  pid_ = Spawn({xvfb, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", "-noreset"},
               EnvironmentWith({}), -1, -1);
  ::close(pipeEnds[1]);
  std::string number;
  char c;
  auto end = std::chrono::steady_clock::now() + 20s;
  ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < end) {
    ssize_t n = ::read(pipeEnds[0], &c, 1);
    if (n == 1) {
      // The number ends at the newline: "1\n" gives the name ":1".
      if (c == '\n') break;
      number.push_back(c);
    } else if (n == 0) {
      break;
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  ::close(pipeEnds[0]);
  if (number.empty()) {
    *why = "Xvfb did not start";
    // Ends whatever was spawned; with pid_ at -1 the destructor does nothing more.
    Stop(pid_);
    pid_ = -1;
    return false;
  }
  name_ = ":" + number;
  return true;
}

Program::Program(const std::vector<std::string>& argv, const std::string& display,
                 const std::map<std::string, std::string>& environment,
                 const std::string& outputDir, const std::string& workingDir) {
  // The serial and the pid keep file names unique within and across processes: pid 4242's second
  // Program writes program-4242-2.out and .err.
  static int serial = 0;
  std::string stem =
      outputDir + "/program-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  outPath_ = stem + ".out";
  errPath_ = stem + ".err";
  int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::map<std::string, std::string> changes = environment;
  // emplace does not overwrite, so a DISPLAY given in `environment` wins over `display`.
  changes.emplace("DISPLAY", display);
  pid_ = Spawn(argv, EnvironmentWith(changes), out, err, workingDir);
  ::close(out);
  ::close(err);
}

Program::~Program() { Stop(pid_); }

bool Program::WaitForLine(const std::string& line, std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    // Rereads the whole file on each pass, so lines printed earlier count too; at least one pass
    // runs even with a zero timeout.
    std::istringstream lines(Output());
    std::string each;
    while (std::getline(lines, each))
      if (each == line) return true;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string Program::Output() const { return ReadFile(outPath_); }
std::string Program::Errors() const { return ReadFile(errPath_); }

std::optional<int> Program::Wait(std::chrono::milliseconds timeout) {
  std::optional<int> status = WaitFor(pid_, timeout);
  // A program still running at the timeout is stopped; pid_ becomes -1 in every case, so the
  // destructor signals nothing.
  if (!status) Stop(pid_);
  pid_ = -1;
  return status;
}

int RunTool(const std::vector<std::string>& argv, const std::string& display, std::string* output) {
  std::vector<std::string> args = argv;
  std::string full = FindOnPath(args[0]);
  // 127 is the shell's status for a command that is not found.
  if (full.empty()) return 127;
  args[0] = full;
  char pattern[] = "/tmp/x_session_tool_XXXXXX";
  // mkstemp fills in the X's of `pattern` and opens the file; the name is read back and unlinked
  // below.
  int out = ::mkstemp(pattern);
  // The tool's standard error goes to /dev/null.
  pid_t pid = Spawn(args, EnvironmentWith({{"DISPLAY", display}}), out, -1);
  std::optional<int> status = WaitFor(pid, 30s);
  if (!status) Stop(pid);
  ::close(out);
  if (output) *output = ReadFile(pattern);
  ::unlink(pattern);
  // -1 when the tool did not end within 30 seconds.
  return status.value_or(-1);
}

std::string FindWindowByName(const std::string& display, const std::string& title,
                             std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    std::string output;
    // xdotool takes a regular expression; anchor it and escape the title.
    std::string pattern = "^";
    for (char c : title) {
      if (std::strchr("\\^$.|?*+()[]{}", c)) pattern.push_back('\\');
      pattern.push_back(c);
    }
    pattern += "$";
    if (RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern}, display, &output) == 0 &&
        !output.empty())
      return output.substr(0, output.find('\n'));
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

bool FocusWindow(const std::string& display, const std::string& window) {
  if (RunTool({"xdotool", "windowfocus", window}, display) != 0) return false;
  // The server moves the focus at once; the program sees it a moment later.
  auto end = std::chrono::steady_clock::now() + 5s;
  std::string focused;
  // Polls getwindowfocus until it names `window`, giving up after five seconds.
  while (RunTool({"xdotool", "getwindowfocus"}, display, &focused) == 0 &&
         focused.substr(0, focused.find('\n')) != window) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool ClickAt(const std::string& display, const std::string& window, int x, int y) {
  return RunTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                  "click", "1"},
                 display) == 0;
}

bool PressKeys(const std::string& display, const std::string& window, const std::string& keys) {
  return FocusWindow(display, window) && RunTool({"xdotool", "key", keys}, display) == 0;
}

bool TypeText(const std::string& display, const std::string& window, const std::string& text) {
  return FocusWindow(display, window) &&
         RunTool({"xdotool", "type", "--delay", "20", text}, display) == 0;
}

bool SendCloseRequest(const std::string& display, const std::string& window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // Window ids arrive in decimal, as xdotool prints them; std::stoul throws on text that is not a
  // number.
  event.xclient.window = Window(std::stoul(window));
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW is the standard close request; format
  // 32 makes the data be read as longs.
  event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(connection, event.xclient.window, False, NoEventMask, &event);
  // XCloseDisplay flushes the output buffer, so the event is sent before the connection goes.
  XCloseDisplay(connection);
  return sent != 0;
}

bool Screenshot(const std::string& display, const std::string& path) {
  return RunTool({"import", "-window", "root", path}, display) == 0;
}

}  // namespace x_session

namespace x_session {

std::string PixelAt(const std::string& picture, int x, int y) {
  std::string output;
  // ImageMagick's fx p{x,y}.r is a channel from 0 to 1; times 255 and truncated, a pure red pixel
  // at (3,4) prints "255,0,0".
  std::string format = "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                       "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                       "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                       "}.b)]";
  // The display is empty because convert only reads the picture file.
  if (RunTool({"convert", picture, "-format", format, "info:"}, "", &output) != 0) return {};
  return output;
}

}  // namespace x_session
