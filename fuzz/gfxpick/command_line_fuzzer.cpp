// Random argument vectors (split at NUL bytes, any bytes inside) through the
// command-line parser. "help" ends the process by design, so it is left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfxpick/command_line_info.h"
#include "gfxpick/raw_arguments.h"
#include "include/ascii.h"
#include "platform/process.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"gfxpick"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(char(data[i]));
    }
  }
  args.push_back(current);
  for (const auto& a : args)
    if (EqualAsciiNoCase(a, "help")) return 0;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // As the program does: the bytes are kept, then the platform's UTF-16.
  KeepRawArguments(int(argv.size()), argv.data());
  platform::InitProcess(int(argv.size()), argv.data());
  CommandLineInfo info;
  ParseWideCommandLine(info);
  // A path comes only from an executable= word, as the bytes given, and
  // never holds a NUL byte.
  if (info.executablePath.GetLength() > size) std::abort();
  return 0;
}
