/*
 * Holds the table of zntin commands and their options, and parses arguments against it. Options
 * are recognised by name across all commands first, so their values can be told apart from file
 * words. The command and its file count are checked only afterwards. Value and Number read back
 * parsed options, and UsageText and CommandHelpText render the same table as help.
 */
#include "command_line.h"

#include <charconv>
#include <cmath>

#include "failure.h"

namespace zntin {

namespace {

// Shared by every command whose output may be a .tin file.
const OptionDefinition kFormat{"format", "text|binary|compact", "form of a .tin output (default binary)"};

}  // namespace

const std::vector<CommandDefinition>& Commands() {
  // Built once on first use; FindCommand, FindOption and both help texts all read this same table.
  static const std::vector<CommandDefinition> commands = {
      {"info", "INPUT [--json]",
       "counts, extent, areas, mean elevation and the validation verdicts of a surface",
       1,
       {{"json", nullptr, "print one JSON object"}}},
      {"triangulate", "INPUT OUTPUT [--breaklines FILE] [--tolerance T] [--keep-frame]",
       "triangulates the input's points, forcing breaklines in",
       2,
       {{"breaklines", "FILE", "segment list or DXF lines to force into the surface"},
        {"tolerance", "T", "distance within which points merge (default 1e-6)"},
        {"keep-frame", nullptr, "keep the four frame points around the data"},
        kFormat}},
      {"check", "INPUT", "runs the validation checks; one line per defect, status 1 when any", 1, {}},
      {"repair", "INPUT OUTPUT", "repairs the surface, then compacts its ids", 2, {kFormat}},
      {"contour", "INPUT OUTPUT (--interval D [--base B] | --level Z)",
       "contour lines at base + k x D, or at one level",
       2,
       {{"interval", "D", "distance between levels"},
        {"base", "B", "a level the series passes through (default 0)"},
        {"level", "Z", "one level"}}},
      {"simplify", "INPUT OUTPUT --max-error E",
       "fewer triangles, within E vertically both ways, outline kept",
       2,
       {{"max-error", "E", "largest vertical distance allowed"}, kFormat}},
      {"convert", "INPUT OUTPUT [--method 1|2|3]",
       "any input to any output that fits (surfaces to .tin/.flt/.obj/.stl, solids between .stl, "
       ".mdl and .obj)",
       2,
       {{"method", "1|2|3", "interpolation method of a grid import"}, kFormat}},
      {"render", "INPUT OUTPUT.png [--size WxH] [--colour elevation|normal|slope]",
       "draws the surface or solid offscreen into a PNG picture",
       2,
       {{"size", "WxH", "picture size in pixels (default 1280x800)"},
        {"colour", "elevation|normal|slope", "how faces are coloured (default elevation)"}}},
  };
  return commands;
}

const CommandDefinition* FindCommand(const std::string& name) {
  for (const CommandDefinition& command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::optional<double> CommandLine::Number(const std::string& name) const {
  std::optional<std::string> text = Value(name);
  if (!text) return std::nullopt;
  const char* begin = text->data();
  const char* end = begin + text->size();
  // from_chars accepts no leading '+', so one is skipped here. "+2.5" gives 2.5, while a lone "+"
  // is left empty and refused.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  auto [stop, error] = std::from_chars(begin, end, value);
  // Trailing text such as "2.5m", an empty value, and inf or nan are all refused.
  if (error != std::errc() || stop != end || begin == end || !std::isfinite(value))
    Fail(kUsageError, "zntin: --" + name + " wants a number, not '" + *text + "'");
  return value;
}

namespace {

// Whether an option wants a value does not depend on the command, so the
// words can be told from option values before the command is known.
const OptionDefinition* FindOption(const std::string& name) {
  // Returns the first definition with that name in table order, which is how --format is shared
  // among commands.
  for (const CommandDefinition& command : Commands())
    for (const OptionDefinition& option : command.options)
      if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> words;
  std::vector<std::string> named;  // option names in the order given
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and anything after "--" are words (files).
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      words.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      line.help = true;
      continue;
    }
    if (argument == "-q" || argument == "--quiet") {
      line.quiet = true;
      continue;
    }
    // Single-dash arguments other than -h and -q are unknown.
    if (argument.rfind("--", 0) != 0) Fail(kUsageError, "zntin: unknown option '" + argument + "'");
    std::string name = argument.substr(2);
    std::optional<std::string> value;
    // Splits at the first '=', so "--level=-5" gives name "level" and value "-5".
    if (std::size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionDefinition* definition = FindOption(name);
    if (!definition) Fail(kUsageError, "zntin: unknown option --" + name);
    if (!definition->valueName && value) Fail(kUsageError, "zntin: --" + name + " takes no value");
    if (definition->valueName && !value) {
      if (i + 1 >= arguments.size())
        Fail(kUsageError, "zntin: --" + name + " wants a value (" + definition->valueName + ")");
      // The next argument is taken even when it starts with '-', so "--level -5" works.
      value = arguments[++i];
    }
    // A repeated option keeps its last value, but named lists each occurrence.
    line.options[name] = value.value_or("");
    named.push_back(name);
  }
  if (words.empty()) {
    // Nothing at all, or only --help, prints the general usage; other options given without a
    // command are an error.
    if (line.help || named.empty()) {
      line.help = true;
      return line;
    }
    Fail(kUsageError, "zntin: no command given (try 'zntin --help')");
  }
  if (words.front() == "help") {
    line.help = true;
    // "help CMD" selects that command's help, and any words after it are ignored.
    if (words.size() > 1 && !(line.command = FindCommand(words[1])))
      Fail(kUsageError, "zntin: unknown command '" + words[1] + "' (try 'zntin --help')");
    return line;
  }
  line.command = FindCommand(words.front());
  if (!line.command) Fail(kUsageError, "zntin: unknown command '" + words.front() + "' (try 'zntin --help')");
  // Help skips the option and file-count checks, so "zntin contour --help" needs no files.
  if (line.help) return line;
  // Options are checked against the chosen command only now, because the command word may come
  // after them.
  for (const std::string& name : named) {
    bool known = false;
    for (const OptionDefinition& option : line.command->options) known = known || name == option.name;
    if (!known)
      Fail(kUsageError, std::string("zntin: ") + line.command->name + " has no option --" + name +
                            " (try 'zntin " + line.command->name + " --help')");
  }
  line.files.assign(words.begin() + 1, words.end());
  // The count must match exactly: contour with one file reports "missing", and with three it
  // reports "too many".
  if (int(line.files.size()) != line.command->files) {
    const char* what = line.files.size() < std::size_t(line.command->files) ? "missing" : "too many";
    Fail(kUsageError, std::string("zntin: ") + line.command->name + ": " + what +
                          " file arguments (usage: zntin " + line.command->name + " " +
                          line.command->synopsis + ")");
  }
  return line;
}

std::string UsageText() {
  std::string text =
      "usage: zntin COMMAND [options] INPUT [OUTPUT]\n"
      "\n"
      "Surfaces from points, lines and files, and what can be made of them.\n"
      "\n"
      "commands:\n";
  for (const CommandDefinition& command : Commands()) {
    std::string name = command.name;
    // Names pad to column 12, with at least one space: "info" gets 8 spaces and "triangulate" gets
    // 1.
    text += "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') + command.summary + "\n";
  }
  text +=
      "\n"
      "options for every command:\n"
      "  --help      this text, or a command's own with 'zntin COMMAND --help'\n"
      "  --quiet     no progress bar\n"
      "\n"
      "Options may stand before or after the files, as --opt value or --opt=value.\n"
      "Inputs are recognised by their content first and their extension second:\n"
      "  surfaces (.tin, .flt), DXF 3DFACE (.dxf), triangle-mesh text, grids (.grd),\n"
      "  point lists (.xyz, .txt, .csv), solid models (.mdl) and STL (.stl).\n"
      "Outputs by extension: .tin .flt .obj .stl .mdl .geojson .png\n"
      "\n"
      "exit status: 0 done, 1 the operation failed, 2 usage error or unreadable input\n";
  return text;
}

std::string CommandHelpText(const CommandDefinition& command) {
  std::string text = std::string("usage: zntin ") + command.name + " " + command.synopsis + "\n\n" +
                     command.summary + "\n";
  if (!command.options.empty()) {
    text += "\noptions:\n";
    for (const OptionDefinition& option : command.options) {
      std::string head = std::string("--") + option.name;
      if (option.valueName) head += std::string(" ") + option.valueName;
      // Option heads such as "--max-error E" pad to column 28, with at least one space.
      text += "  " + head + std::string(head.size() < 28 ? 28 - head.size() : 1, ' ') + option.help + "\n";
    }
  }
  // Added to every command's help because --quiet is handled by the parser itself and appears in
  // no table entry.
  text += "  --quiet                     no progress bar\n";
  return text;
}

}  // namespace zntin
