// The command line of zntin: a command word, files and options in any
// order, options as "--name value" or "--name=value".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zntin {

struct OptionDefinition {
  const char* name;  // without the leading "--"
  const char* valueName;  // null for a switch
  const char* help;
};

struct CommandDefinition {
  const char* name;
  const char* synopsis;  // the files and options after the command word
  const char* summary;
  int files;  // how many file arguments the command takes
  std::vector<OptionDefinition> options;
};

const std::vector<CommandDefinition>& Commands();
const CommandDefinition* FindCommand(const std::string& name);

struct CommandLine {
  const CommandDefinition* command = nullptr;  // null with `help` for the general usage
  bool help = false;
  bool quiet = false;
  std::vector<std::string> files;
  std::map<std::string, std::string> options;  // switches map to ""

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::optional<std::string> Value(const std::string& name) const;
  // The option as a finite number; a usage failure when it is not one.
  std::optional<double> Number(const std::string& name) const;
};

// Throws Failure(kUsageError) with the reason on a malformed command line.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
std::string CommandHelpText(const CommandDefinition& command);

}  // namespace zntin
