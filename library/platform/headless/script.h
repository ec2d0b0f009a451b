// The headless input script: one step per line, consumed in order whenever
// the program waits for a person.
//
//   file PATH        accept the next file dialog with PATH
//   file cancel      cancel the next file dialog
//   message BUTTON   close the next message box with BUTTON (ok, yes, no, cancel)
//   click CAPTION    click the enabled visible button with that caption
//   key KEYS         a key stroke: [Shift+][Ctrl+][Alt+]KEY, KEY one of Tab,
//                    Enter, Escape, Space, Backspace, Left, Right, Up, Down,
//                    F1..F12, a letter or a digit
//   close            the close box of the active window
//   hover CAPTION    move the pointer onto that button and keep it there
//   wait MS          let MS milliseconds of virtual time pass
//
// Blank lines and lines starting with '#' are skipped; a trailing carriage
// return and trailing blanks are dropped. Anything else is an error naming
// the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::headless {

struct KeyStroke {
  unsigned virtualKey = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

struct ScriptStep {
  enum class Kind { File, FileCancel, Message, Click, Key, Close, Hover, Wait };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;  // path or caption
  int button = 0;    // IDOK, IDYES, IDNO, IDCANCEL
  KeyStroke key;
  std::uint64_t milliseconds = 0;
};

// Longest line accepted, in bytes.
constexpr std::size_t kMaxScriptLine = 4096;
// Longest wait accepted: one day of virtual time.
constexpr std::uint64_t kMaxWaitMs = 86'400'000;

// Parses a whole script. On an error returns false with `error` set to a
// one-line explanation ("line N: ...") and `steps` holding the steps before
// it.
bool ParseScript(std::string_view bytes, std::vector<ScriptStep>* steps, std::string* error);
bool ParseKeyStroke(std::string_view text, KeyStroke* key);
// The step as a script line (for messages).
std::string DescribeStep(const ScriptStep& step);

}  // namespace platform::headless
