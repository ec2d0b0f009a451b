/*
 * Turns script text into a list of ScriptStep values, one per non-blank, non-comment line. The
 * command word is lowercased, and the rest of the line is its argument, with its case kept. Key
 * strokes are split into modifier flags and a virtual key by ParseKeyStroke and NamedKey.
 * DescribeStep writes a step back in script form for error messages.
 */
#include "platform/headless/script.h"

#include <cctype>

#include "include/ascii.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace platform::headless {
namespace {

std::string Lower(std::string_view s) { return AsciiLowerCopy(s); }

// `name` arrives lowercased. A single letter or digit maps to its uppercase character code, which
// is the Win32 virtual key for letters and digits, so "f" gives 'F'. "f1" to "f12" map from VK_F1
// upward; "f0", "f13" and "fx" are rejected.
bool NamedKey(const std::string& name, unsigned* vk) {
  static const struct {
    const char* name;
    unsigned vk;
  } keys[] = {{"tab", VK_TAB},        {"enter", VK_RETURN}, {"return", VK_RETURN},
              {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},   {"space", VK_SPACE},
              {"backspace", VK_BACK}, {"left", VK_LEFT},    {"right", VK_RIGHT},
              {"up", VK_UP},          {"down", VK_DOWN}};
  for (const auto& k : keys)
    if (name == k.name) {
      *vk = k.vk;
      return true;
    }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    *vk = unsigned(std::toupper(static_cast<unsigned char>(name[0])));
    return true;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 12) {
      *vk = VK_F1 + unsigned(n - 1);
      return true;
    }
  }
  return false;
}

}  // namespace

// Modifiers may come in any order, but each only once. "ctrl+shift+f5" parses, while
// "shift+shift+a" and "+a" (an empty modifier) fail.
bool ParseKeyStroke(std::string_view text, KeyStroke* key) {
  KeyStroke result;
  std::string rest = Lower(text);
  for (;;) {
    std::size_t plus = rest.find('+');
    // The break lets a lone trailing '+' reach NamedKey, which rejects it.
    if (plus == std::string::npos || plus + 1 == rest.size()) break;  // "Shift++" is not a key
    std::string modifier = rest.substr(0, plus);
    if (modifier == "shift" && !result.shift)
      result.shift = true;
    else if ((modifier == "ctrl" || modifier == "control") && !result.control)
      result.control = true;
    else if (modifier == "alt" && !result.alt)
      result.alt = true;
    else
      return false;
    rest.erase(0, plus + 1);
  }
  if (!NamedKey(rest, &result.virtualKey)) return false;
  *key = result;
  return true;
}

// The length is checked before trimming, so a trailing carriage return counts toward
// kMaxScriptLine.
bool ParseScript(std::string_view bytes, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (!bytes.empty()) {
    ++lineNumber;
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.size() > kMaxScriptLine) return fail("longer than 4096 bytes");
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    if (line.find('\0') != std::string_view::npos) return fail("contains a zero byte");
    // The argument starts after the first space and keeps any further spaces, so "click  OK" asks
    // for " OK"; a tab after the command makes the whole word unknown.
    std::size_t space = line.find(' ');
    std::string command = Lower(line.substr(0, space));
    std::string argument(space == std::string_view::npos ? std::string_view()
                                                         : line.substr(space + 1));
    ScriptStep step;
    step.line = lineNumber;
    if (command == "file") {
      if (argument.empty()) return fail("'file' needs a path or 'cancel'");
      // The path keeps its case, but "cancel" in any case means a cancel.
      step.kind =
          Lower(argument) == "cancel" ? ScriptStep::Kind::FileCancel : ScriptStep::Kind::File;
      step.text = argument;
    } else if (command == "message") {
      std::string button = Lower(argument);
      step.kind = ScriptStep::Kind::Message;
      if (button == "ok")
        step.button = IDOK;
      else if (button == "yes")
        step.button = IDYES;
      else if (button == "no")
        step.button = IDNO;
      else if (button == "cancel")
        step.button = IDCANCEL;
      else
        return fail("'message' needs ok, yes, no or cancel");
    } else if (command == "click" || command == "hover") {
      if (argument.empty()) return fail("'" + command + "' needs a button caption");
      step.kind = command == "click" ? ScriptStep::Kind::Click : ScriptStep::Kind::Hover;
      step.text = argument;
    } else if (command == "key") {
      step.kind = ScriptStep::Kind::Key;
      if (!ParseKeyStroke(argument, &step.key)) return fail("unknown key '" + argument + "'");
      step.text = argument;
    } else if (command == "close") {
      if (!argument.empty()) return fail("'close' takes nothing after it");
      step.kind = ScriptStep::Kind::Close;
    } else if (command == "wait") {
      step.kind = ScriptStep::Kind::Wait;
      if (argument.empty()) return fail("'wait' needs milliseconds");
      std::uint64_t ms = 0;
      // The limit is checked after each digit, so the value never overflows; "86400001" fails at
      // its last digit. Leading zeros are accepted.
      for (char c : argument) {
        if (c < '0' || c > '9') return fail("'wait' needs milliseconds as digits");
        ms = ms * 10 + std::uint64_t(c - '0');
        if (ms > kMaxWaitMs) return fail("'wait' longer than a day");
      }
      step.milliseconds = ms;
    } else {
      return fail("unknown step '" + command + "'");
    }
    steps->push_back(std::move(step));
  }
  return true;
}

// Key steps use the text as written; any button other than ok, yes or no is described as cancel.
std::string DescribeStep(const ScriptStep& step) {
  switch (step.kind) {
    case ScriptStep::Kind::File:
      return "file " + step.text;
    case ScriptStep::Kind::FileCancel:
      return "file cancel";
    case ScriptStep::Kind::Message:
      return std::string("message ") + (step.button == IDOK    ? "ok"
                                        : step.button == IDYES ? "yes"
                                        : step.button == IDNO  ? "no"
                                                               : "cancel");
    case ScriptStep::Kind::Click:
      return "click " + step.text;
    case ScriptStep::Kind::Key:
      return "key " + step.text;
    case ScriptStep::Kind::Close:
      return "close";
    case ScriptStep::Kind::Hover:
      return "hover " + step.text;
    case ScriptStep::Kind::Wait:
      return "wait " + std::to_string(step.milliseconds);
  }
  return {};
}

}  // namespace platform::headless
