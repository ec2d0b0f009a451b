// The command line: arguments are the input split at zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zntin/command_line.h"
#include "zntin/failure.h"

// Splits the input into arguments, each zero byte starting a new one (so "a\0b" gives "a" and
// "b"), parses them and reads five number options. A zntin::Failure from either step ends the run
// normally; any other exception escapes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += char(data[i]);
  }
  try {
    zntin::CommandLine line = zntin::ParseCommandLine(arguments);
    for (const char* name : {"tolerance", "interval", "base", "level", "max-error"}) line.Number(name);
  } catch (const zntin::Failure&) {
  }
  return 0;
}
