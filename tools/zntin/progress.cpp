/*
 * Keeps one shared progress state behind static functions and draws a one-line bar with a carriage
 * return and an erase-to-end escape. Begin, Update and End drive a phase. Sink and Console take
 * the surface library's texts and turn them into bar updates, labels, or warning lines printed
 * above the bar. HeldConsole objects nest through a counter: while any exists, warnings are
 * collected, and only the outermost can release them.
 */
#include "progress.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "tin/console.h"

namespace zntin {

namespace {

// Every static member shares this one instance through S(); nothing here locks it.
struct State {
  bool enabled = false;
  std::FILE* stream = nullptr;
  int columns = 80;
  bool active = false;
  std::string title;
  uint64_t total = 0;
  uint64_t done = 0;
  std::string shown;  // the last line drawn, so that equal lines are not redrawn
  std::string consoleLine;  // a console text not yet ended by a line feed
  int holding = 0;
  std::vector<std::string> held;
};

State& S() {
  static State state;
  return state;
}

// Nothing is written when the line is unchanged, so frequent updates cost no output.
void Draw() {
  State& s = S();
  if (!s.enabled || !s.active) return;
  std::string line = Progress::Line(s.title, s.done, s.total, s.columns);
  if (line == s.shown) return;
  s.shown = line;
  // "\r" returns to the start of the line and "\x1b[K" erases whatever is left of an earlier,
  // longer line.
  std::fprintf(s.stream, "\r%s\x1b[K", line.c_str());
  std::fflush(s.stream);
}

void Clear() {
  State& s = S();
  if (s.enabled && !s.shown.empty()) {
    std::fputs("\r\x1b[K", s.stream);
    std::fflush(s.stream);
  }
  s.shown.clear();
}

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

void Progress::Configure(bool enabled, std::FILE* stream, int columns) {
  State& s = S();
  s.enabled = enabled && stream;
  s.stream = stream;
  // Widths of 10 or less fall back to 80, which leaves the bar room to draw.
  s.columns = columns > 10 ? columns : 80;
}

bool Progress::Enabled() { return S().enabled; }

void Progress::Begin(const std::string& title, uint64_t total) {
  State& s = S();
  s.active = true;
  s.title = title;
  s.total = total;
  s.done = 0;
  Draw();
}

void Progress::Update(uint64_t done) {
  S().done = done;
  Draw();
}

void Progress::End() {
  Clear();
  S().active = false;
}

void Progress::Sink(const char* text) {
  if (!text) return;
  State& s = S();
  // "Inserted N points": the count of the triangulation phase.
  static const char kInserted[] = "Inserted ";
  // "Inserted 5000 points" sets done to 5000, but only when the phase has a known total; otherwise
  // the text falls through and can become the label.
  if (std::strncmp(text, kInserted, sizeof kInserted - 1) == 0 && std::strstr(text, " points")) {
    const char* digits = text + sizeof kInserted - 1;
    uint64_t count = 0;
    auto [stop, error] = std::from_chars(digits, digits + std::strlen(digits), count);
    if (error == std::errc() && s.total) {
      Update(count);
      return;
    }
  }
  if (!s.active) return;
  std::string label = text;
  while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) label.pop_back();
  // Warning and error texts never become the bar's label.
  if (!label.empty() && !StartsWith(label, "Warning") && !StartsWith(label, "ERROR")) {
    s.title = label;
    Draw();
  }
}

void Progress::Console(const char* text) {
  if (!text) return;
  State& s = S();
  s.consoleLine += text;
  // Lines end with a line feed or are overwritten after a carriage return.
  for (;;) {
    // One text may hold several lines or none; a partial line waits in consoleLine for later
    // calls.
    std::size_t end = s.consoleLine.find_first_of("\r\n");
    if (end == std::string::npos) break;
    std::string line = s.consoleLine.substr(0, end);
    s.consoleLine.erase(0, end + 1);
    // Only warnings and errors are printed; other complete lines are dropped here.
    if (StartsWith(line, "Warning") || StartsWith(line, "WARNING") || StartsWith(line, "Error") ||
        StartsWith(line, "ERROR") || StartsWith(line, "Internal Error")) {
      if (s.holding) {
        s.held.push_back(line);
        continue;
      }
      // The bar is cleared, the line is printed on a line of its own, and the bar is redrawn
      // beneath it.
      Clear();
      std::fprintf(stderr, "zntin: %s\n", line.c_str());
      Draw();
    }
  }
  // Text that never ends is dropped once it passes 4096 bytes, which bounds memory.
  if (s.consoleLine.size() > 4096) s.consoleLine.clear();
}

// For title "Load", done 50, total 100 and 40 columns: the tail " 50%" is 4 long, room is
// 40-1-4-3=32, the label may take 10, width is 28 and filled is 14, giving "Load [" plus 14 '#'
// and 14 '.' plus "] 50%", 39 characters.
std::string Progress::Line(const std::string& title, uint64_t done, uint64_t total, int columns) {
  std::string label = title;
  if (total == 0) {
    std::string line = label + " ...";
    if (done) line += " " + std::to_string(done);
    // One column stays free so that the cursor never wraps the terminal line.
    if (int(line.size()) > columns - 1) line.resize(std::size_t(columns > 1 ? columns - 1 : 0));
    return line;
  }
  if (done > total) done = total;
  int percent = int(done * 100 / total);
  std::string tail = " " + std::to_string(percent) + "%";
  int room = columns - 1 - int(tail.size()) - 3;  // " [" and "]"
  int labelRoom = room / 3;
  if (int(label.size()) > labelRoom) label.resize(std::size_t(labelRoom > 0 ? labelRoom : 0));
  int width = room - int(label.size());
  // When there is no room for a bar, only the label and percentage are shown, cut to the width.
  if (width < 4) return (label + tail).substr(0, std::size_t(columns > 1 ? columns - 1 : 0));
  int filled = int(uint64_t(width) * done / total);
  return label + " [" + std::string(std::size_t(filled), '#') + std::string(std::size_t(width - filled), '.') +
         "]" + tail;
}

HeldConsole::HeldConsole() { ++S().holding; }

HeldConsole::~HeldConsole() {
  State& s = S();
  // Only the outermost holder drops what is held.
  if (--s.holding == 0) s.held.clear();
}

void HeldConsole::Release() {
  State& s = S();
  // Inner holders cannot release; the outermost one decides.
  if (s.holding != 1) return;
  Clear();
  for (const std::string& line : s.held) std::fprintf(stderr, "zntin: %s\n", line.c_str());
  s.held.clear();
  Draw();
}

ConsoleRoute::ConsoleRoute() : previous_(SetConsolePrintHook(&Progress::Console)) {}
ConsoleRoute::~ConsoleRoute() { SetConsolePrintHook(previous_); }

}  // namespace zntin
