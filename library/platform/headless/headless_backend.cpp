/*
 * Stands in for a display. It keeps the texts drawn in each window, and writes one transcript line
 * for each top-level window shown: a captioned one as a dialog with its buttons, a captionless one
 * as a tooltip. Message boxes, file dialogs and input waits are answered by taking script steps in
 * order. Time is virtual: `now_` moves only by `wait` steps and by jumping to deadlines. When the
 * script cannot answer what is on screen, the run ends through EndForLackOfAPerson.
 * MakeHeadlessBackendFromEnvironment builds the backend from the ZN_UI_* variables.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "include/ascii.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/painting.h"
#include "platform/process.h"
#include "platform/window_internal.h"

namespace platform {
namespace headless {
namespace {

// WS_CAPTION is the two-bit mask WS_BORDER | WS_DLGFRAME, so both bits must be set, not just one.
bool IsCaptioned(WindowHandle window) {
  return (GetWindowLongPtrA(window, GWL_STYLE) & long(WS_CAPTION)) == long(WS_CAPTION);
}
// Popups count as top level; only WS_CHILD windows do not.
bool IsTopLevel(WindowHandle window) {
  return !(GetWindowLongPtrA(window, GWL_STYLE) & long(WS_CHILD));
}

// The class name is compared without regard to case.
bool IsButton(WindowHandle window) {
  char name[32];
  GetClassNameA(window, name, sizeof name);
  return EqualAsciiNoCase(name, "button");
}

// Each '&' that has a character after it is dropped and that character kept, so "&Save" gives
// "Save" and "A&&B" gives "A&B"; a trailing '&' stays.
std::string WithoutMnemonicMarks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// Passed through the LPARAM of MatchButton; `found` stays null when no button matches.
struct ButtonSearch {
  std::string caption;
  bool needEnabled = true;
  WindowHandle found = nullptr;
};

// Returning false stops the enumeration at the first match. A caption matches as written or
// without its mnemonic marks, so the script may say "Save" for "&Save". Hidden buttons never
// match, and disabled ones only when `needEnabled` is false.
bool MatchButton(WindowHandle window, LPARAM data) {
  auto* search = reinterpret_cast<ButtonSearch*>(data);
  if (!IsButton(window) || !IsWindowVisible(window)) return true;
  if (search->needEnabled && !IsWindowEnabled(window)) return true;
  std::string text = GetWindowTextString(window);
  if (text == search->caption || WithoutMnemonicMarks(text) == search->caption) {
    search->found = window;
    return false;
  }
  return true;
}

// The window the script acts on: the active window, or else the topmost
// window that waits for a person.
WindowHandle TargetWindow() {
  WindowHandle active = GetActiveWindow();
  if (active) return active;
  auto waiting = WindowsAwaitingAPerson();
  return waiting.empty() ? nullptr : waiting.front();
}

// Screen coordinates; integer division rounds down, e.g. left 10 and right 21 give x 15.
POINT CentreOf(WindowHandle window) {
  RECT r;
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Pairs are joined as "description|pattern", e.g. ("Text", "*.txt") and ("All", "*.*") give
// "Text|*.txt|All|*.*".
std::string FilterText(const FileDialogRequest& request) {
  std::string out;
  for (const auto& [description, pattern] : request.filters) {
    if (!out.empty()) out += '|';
    out += description + "|" + pattern;
  }
  return out;
}

// The dot must follow the last separator, so "a.d/name" has no extension, while "a/b.txt" and
// "a/name." do.
bool HasExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

std::string EscapeForTranscript(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Other control bytes and DEL become two uppercase hex digits (0x07 gives "\x07"); bytes
        // from 0x80 pass unchanged, so UTF-8 text stays readable.
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

// A transcript that cannot be opened leaves `transcript_` null; HasTranscript reports it and Write
// then does nothing.
HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> steps, const std::string& transcriptPath,
                                 int dpi)
    : steps_(std::move(steps)), dpi_(dpi) {
  // Binary: the transcript's lines end in a line feed on every system.
  if (!transcriptPath.empty()) transcript_ = OpenFile(transcriptPath.c_str(), "ab");
}

HeadlessBackend::~HeadlessBackend() {
  if (transcript_) std::fclose(transcript_);
}

// Each line is flushed at once, so the file holds every line written even when the run is ended
// right after.
void HeadlessBackend::Write(const std::string& line) {
  if (!transcript_) return;
  std::fputs(line.c_str(), transcript_);
  std::fputc('\n', transcript_);
  std::fflush(transcript_);
}

// Writes the title, then one line per visible button in enumeration order, with its rect moved
// from screen coordinates to the dialog's client coordinates.
void HeadlessBackend::TranscribeDialog(WindowHandle window) {
  Write("dialog title=\"" + EscapeForTranscript(GetWindowTextString(window)) + "\"");
  struct Collect {
    static bool Add(WindowHandle child, LPARAM data) {
      if (IsButton(child) && IsWindowVisible(child))
        reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(child);
      return true;
    }
  };
  std::vector<WindowHandle> buttons;
  EnumChildWindows(window, Collect::Add, reinterpret_cast<LPARAM>(&buttons));
  for (WindowHandle button : buttons) {
    RECT r;
    GetWindowRect(button, &r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
    Write("button caption=\"" + EscapeForTranscript(GetWindowTextString(button)) +
          "\" rect=" + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y) + "," +
          std::to_string(bottomRight.x) + "," + std::to_string(bottomRight.y));
  }
}

// A popup without caption that shows text (the description box of a
// dialog) is transcribed as a tooltip with its lines joined by "\n".
void HeadlessBackend::TranscribeToolTip(WindowHandle window) {
  // A window with no drawn text gives no tooltip line.
  auto it = drawn_.find(window);
  if (it == drawn_.end() || it->second.empty()) return;
  // Lines top to bottom, as they are seen.
  std::vector<DrawnText> lines = it->second;
  // Stable sort by y, then x, so texts at the same point keep their drawing order.
  std::stable_sort(lines.begin(), lines.end(), [](const DrawnText& a, const DrawnText& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  std::string text;
  for (const DrawnText& line : lines) {
    if (!text.empty()) text += '\n';
    text += line.text;
  }
  // The same text is not written twice while the window stays shown; hiding or destroying the
  // window forgets it.
  if (tooltipShown_[window] == text) return;
  tooltipShown_[window] = text;
  Write("tooltip text=\"" + EscapeForTranscript(text) + "\"");
}

// Child windows are never transcribed.
void HeadlessBackend::ShowNativeWindow(WindowHandle window, bool visible) {
  if (!IsTopLevel(window)) return;
  if (!visible) {
    // Forgetting the last tooltip text means the next show transcribes it again.
    tooltipShown_.erase(window);
    return;
  }
  if (IsCaptioned(window))
    TranscribeDialog(window);
  else
    TranscribeToolTip(window);
}

void HeadlessBackend::DestroyNativeWindow(WindowHandle window) {
  drawn_.erase(window);
  tooltipShown_.erase(window);
}

namespace {

bool Inside(const RECT& r, long x, long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// After a move or resize, texts whose start point falls outside the new client area are dropped.
// Windows with no recorded text are skipped.
void HeadlessBackend::PlaceNativeWindow(WindowHandle window) {
  auto it = drawn_.find(window);
  if (it == drawn_.end()) return;
  RECT client;
  if (!GetClientRect(window, &client)) return;
  std::erase_if(it->second, [&](const DrawnText& t) { return !Inside(client, t.x, t.y); });
}

// The colour is ignored. A fill that covers the whole client area clears every text; a smaller one
// removes only the texts that start inside it.
void HeadlessBackend::FillRect(WindowHandle window, const RECT& rect, std::uint32_t) {
  auto it = drawn_.find(window);
  if (it == drawn_.end()) return;
  RECT client;
  GetClientRect(window, &client);
  if (rect.left <= client.left && rect.top <= client.top && rect.right >= client.right &&
      rect.bottom >= client.bottom) {
    it->second.clear();
    return;
  }
  std::erase_if(it->second, [&](const DrawnText& t) { return Inside(rect, t.x, t.y); });
}

// A text drawn at the same start point as an earlier one replaces it; the first draw creates the
// window's entry.
void HeadlessBackend::DrawText(WindowHandle window, int x, int y, std::string_view text,
                               const LOGFONTA&, std::uint32_t) {
  std::vector<DrawnText>& texts = drawn_[window];
  std::erase_if(texts, [&](const DrawnText& t) { return t.x == x && t.y == y; });
  texts.push_back(DrawnText{x, y, std::string(text)});
}

// Repeated flushes with unchanged text write nothing, because TranscribeToolTip skips text already
// shown.
void HeadlessBackend::FlushPaint(WindowHandle window) {
  if (IsTopLevel(window) && !IsCaptioned(window) && IsWindowVisible(window))
    TranscribeToolTip(window);
}

// Returns a pointer into `steps_`, advancing `next_` past it.
const ScriptStep* HeadlessBackend::TakeStep() {
  if (next_ >= steps_.size()) return nullptr;
  return &steps_[next_++];
}

// `wait` steps here only advance `now_`, since nothing runs while a modal answer is awaited.
const ScriptStep& HeadlessBackend::TakeAnswer(const std::string& waitingFor) {
  for (;;) {
    const ScriptStep* step = TakeStep();
    if (!step)
      EndForLackOfAPerson("headless: the input script is used up while " + waitingFor +
                          " waits for a person");
    if (step->kind != ScriptStep::Kind::Wait) return *step;
    now_ += step->milliseconds;
  }
}

void HeadlessBackend::Mismatch(const ScriptStep& step, const std::string& waitingFor) {
  EndForLackOfAPerson("headless: script line " + std::to_string(step.line) + ": '" +
                      DescribeStep(step) + "' cannot answer " + waitingFor);
}

// The box is transcribed before it is answered. The step must be a `message` whose button the box
// has: MB_YESNO takes yes or no, MB_OKCANCEL takes ok or cancel, and any other type only ok. For
// example, "message cancel" on an MB_OK box is a mismatch.
int HeadlessBackend::ShowMessageBox(WindowHandle, const char* text, const char* caption,
                                    unsigned style) {
  Write("messagebox caption=\"" + EscapeForTranscript(caption) + "\" text=\"" +
        EscapeForTranscript(text) + "\"");
  std::string what = "the message box \"" + std::string(caption) + "\"";
  const ScriptStep& step = TakeAnswer(what);
  if (step.kind != ScriptStep::Kind::Message) Mismatch(step, what);
  unsigned type = style & MB_TYPEMASK;
  bool allowed = type == MB_YESNO      ? (step.button == IDYES || step.button == IDNO)
                 : type == MB_OKCANCEL ? (step.button == IDOK || step.button == IDCANCEL)
                                       : step.button == IDOK;
  if (!allowed) Mismatch(step, what + " (it has no such button)");
  return step.button;
}

bool HeadlessBackend::RunFileDialog(const FileDialogRequest& request, std::string* path) {
  char flags[16];
  // The flags are written in hex, e.g. 4096 as 0x1000.
  std::snprintf(flags, sizeof flags, "0x%lX", request.flags);
  Write("filedialog title=\"" + EscapeForTranscript(request.title) + "\" filter=\"" +
        EscapeForTranscript(FilterText(request)) + "\" defext=\"" +
        EscapeForTranscript(request.defaultExtension) + "\" dir=\"" +
        EscapeForTranscript(request.initialDir) + "\" name=\"" +
        EscapeForTranscript(request.fileName) + "\" flags=" + flags +
        (request.save ? " kind=save" : " kind=open"));
  std::string what = "the file dialog \"" + request.title + "\"";
  // Each pass takes one answer; a refused path or a "no" to the overwrite question comes back here
  // for the next step.
  for (;;) {
    const ScriptStep& step = TakeAnswer(what);
    if (step.kind == ScriptStep::Kind::FileCancel) return false;
    if (step.kind != ScriptStep::Kind::File) Mismatch(step, what);
    std::string chosen = step.text;
    bool absolute = IsAbsolutePath(chosen.c_str());
    // A relative answer is joined to `initialDir` with a '/' unless the directory already ends in
    // a separator. For example, dir "C:\docs" and answer "a" with default extension "txt" give
    // "C:\docs/a.txt". With no `initialDir`, the answer is kept as it is.
    if (!absolute && !request.initialDir.empty()) {
      std::string dir = request.initialDir;
      if (dir.back() != '/' && dir.back() != '\\') dir += '/';
      chosen = dir + chosen;
    }
    if (!HasExtension(chosen) && !request.defaultExtension.empty())
      chosen += "." + request.defaultExtension;
    // Through the platform: the path is UTF-8 on every system.
    bool exists = GetFileAttributesA(chosen.c_str()) != INVALID_FILE_ATTRIBUTES;
    if ((request.flags & OFN_FILEMUSTEXIST) && !exists) {
      // The dialog refuses and stays open for the next answer.
      Write("filedialog refused=\"" + EscapeForTranscript(chosen) + "\" reason=\"not found\"");
      continue;
    }
    // When the file exists, the overwrite question is transcribed as a message box and needs
    // "message yes" or "message no"; no returns to the loop, yes accepts the path.
    if (request.save && (request.flags & OFN_OVERWRITEPROMPT) && exists) {
      std::string question = chosen + " already exists.\nDo you want to replace it?";
      Write("messagebox caption=\"" + EscapeForTranscript(request.title) + "\" text=\"" +
            EscapeForTranscript(question) + "\"");
      std::string prompt = "the overwrite question of " + what;
      const ScriptStep& answer = TakeAnswer(prompt);
      if (answer.kind != ScriptStep::Kind::Message ||
          (answer.button != IDYES && answer.button != IDNO))
        Mismatch(answer, prompt);
      if (answer.button == IDNO) continue;
    }
    *path = chosen;
    return true;
  }
}

// Acts on TargetWindow. findButton ends the run when the target has no matching visible button,
// and also requires an enabled one when asked.
void HeadlessBackend::Perform(const ScriptStep& step) {
  WindowHandle target = TargetWindow();
  std::string where = target ? "\"" + GetWindowTextString(target) + "\"" : "no window";
  auto findButton = [&](bool needEnabled) {
    ButtonSearch search;
    search.caption = step.text;
    search.needEnabled = needEnabled;
    if (target) EnumChildWindows(target, MatchButton, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
      EndForLackOfAPerson("headless: script line " + std::to_string(step.line) + ": no " +
                          (needEnabled ? "enabled " : "") + "visible button \"" + step.text +
                          "\" in " + where);
    return search.found;
  };
  switch (step.kind) {
    case ScriptStep::Kind::Click: {
      // Mouse events go to the button's centre in screen coordinates: move, then press, then
      // release.
      POINT centre = CentreOf(findButton(true));
      InjectMouse(WM_MOUSEMOVE, centre);
      InjectMouse(WM_LBUTTONDOWN, centre);
      InjectMouse(WM_LBUTTONUP, centre);
      return;
    }
    // Hover does not require the button to be enabled.
    case ScriptStep::Kind::Hover: {
      WindowHandle button = findButton(false);
      RECT r;
      GetWindowRect(button, &r);
      // The pointer crosses the dialog's background on its way in.
      const POINT approaches[] = {{r.left - 1, (r.top + r.bottom) / 2},
                                  {(r.left + r.right) / 2, r.top - 1},
                                  {r.right, (r.top + r.bottom) / 2},
                                  {(r.left + r.right) / 2, r.bottom}};
      // Only the first of the four points just outside the button that lies on the target itself
      // is used. When none does, the pointer jumps straight to the centre.
      for (POINT p : approaches)
        if (WindowFromPoint(p) == target) {
          InjectMouse(WM_MOUSEMOVE, p);
          break;
        }
      InjectMouse(WM_MOUSEMOVE, CentreOf(button));
      return;
    }
    case ScriptStep::Kind::Key: {
      const KeyStroke& k = step.key;
      // With Alt held, the key itself is sent as a system key.
      bool sys = k.alt;
      // Modifiers go down in the order Shift, Ctrl, Alt and come up in the reverse order.
      if (k.shift) InjectKey(WM_KEYDOWN, VK_SHIFT);
      if (k.control) InjectKey(WM_KEYDOWN, VK_CONTROL);
      if (k.alt) InjectKey(WM_SYSKEYDOWN, VK_MENU);
      InjectKey(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, k.virtualKey);
      InjectKey(sys ? WM_SYSKEYUP : WM_KEYUP, k.virtualKey);
      if (k.alt) InjectKey(WM_SYSKEYUP, VK_MENU);
      if (k.control) InjectKey(WM_KEYUP, VK_CONTROL);
      if (k.shift) InjectKey(WM_KEYUP, VK_SHIFT);
      return;
    }
    case ScriptStep::Kind::Close:
      // The target must have WS_SYSMENU; the close is posted, so it takes effect when the message
      // is dispatched.
      if (!target || !(GetWindowLongPtrA(target, GWL_STYLE) & long(WS_SYSMENU)))
        EndForLackOfAPerson("headless: script line " + std::to_string(step.line) +
                            ": 'close' but " + where + " has no close box");
      PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    // `file` and `message` steps cannot act on an ordinary window.
    default:
      Mismatch(step, "the window " + where);
  }
}

// Example: with `now_` 100, a "wait 500" step sets `waitUntil_` to 600; a deadline of 250 moves
// `now_` to 250. The next call, still inside the wait, moves `now_` to the earlier of its deadline
// and 600.
void HeadlessBackend::WaitForInput(WaitKind kind, std::uint64_t deadline) {
  if (deadline <= now_) return;
  // While a `wait` step's span lasts, no new step is taken.
  if (now_ < waitUntil_) {
    now_ = std::min(deadline, waitUntil_);
    return;
  }
  // A sleeper with messages waiting only sleeps; a fetch that found nothing
  // it could take waits for a person whatever else is queued.
  bool queueEmpty = true;
  if (kind == WaitKind::Sleep) {
    // The current thread's queue is read under the shared lock.
    std::lock_guard guard(internal::Lock());
    queueEmpty = internal::CurrentThread().queue.empty();
  }
  // Nothing for a person to answer: the clock jumps to the deadline, and with no deadline the run
  // ends.
  if (!queueEmpty || WindowsAwaitingAPerson().empty()) {
    if (deadline != kNoDeadline) {
      now_ = deadline;
      return;
    }
    EndForLackOfAPerson(
        "headless: the program waits for input but shows no window a person "
        "could use");
  }
  WindowHandle target = TargetWindow();
  const ScriptStep* step = TakeStep();
  if (!step)
    EndForLackOfAPerson("headless: the input script is used up while \"" +
                        GetWindowTextString(target) + "\" waits for a person");
  // Any other step is acted out at once; each call here takes at most one step.
  if (step->kind == ScriptStep::Kind::Wait) {
    waitUntil_ = now_ + step->milliseconds;
    now_ = std::min(deadline, waitUntil_);
    return;
  }
  Perform(*step);
}

}  // namespace headless

// When ZN_UI_SCRIPT is unset or empty, the script is empty. An unreadable or unparsable script
// ends the run, as does a transcript that cannot be opened; this is checked after construction
// through HasTranscript. A DPI override that parses to 0 falls back to 96.
std::unique_ptr<UiBackend> MakeHeadlessBackendFromEnvironment() {
  std::vector<headless::ScriptStep> steps;
  bool hasScript = false;
  std::string scriptPath = GetEnvironmentVariable("ZN_UI_SCRIPT", &hasScript);
  if (hasScript && !scriptPath.empty()) {
    std::FILE* in = OpenFile(scriptPath.c_str(), "rb");
    if (!in)
      EndForLackOfAPerson("headless: cannot read the input script ZN_UI_SCRIPT=" + scriptPath);
    std::ostringstream bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.write(buffer, std::streamsize(n));
    std::fclose(in);
    std::string error;
    if (!headless::ParseScript(bytes.str(), &steps, &error))
      EndForLackOfAPerson("headless: ZN_UI_SCRIPT " + scriptPath + " " + error);
  }
  int dpi = ParseDpiOverride(GetEnvironmentVariable("ZN_UI_DPI"));
  if (!dpi) dpi = 96;
  std::string transcriptPath = GetEnvironmentVariable("ZN_UI_TRANSCRIPT");
  auto backend = std::make_unique<headless::HeadlessBackend>(std::move(steps), transcriptPath, dpi);
  if (!transcriptPath.empty() && !backend->HasTranscript())
    EndForLackOfAPerson("headless: cannot write the transcript ZN_UI_TRANSCRIPT=" + transcriptPath);
  return backend;
}

}  // namespace platform
