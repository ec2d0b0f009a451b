#include "gfxpick/command_line_info.h"

#include <cstring>

#include "gfxpick/raw_arguments.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/user_message.h"

const char* const kUsageText =
    "Usage: gfxpick executable=\"path_to_exe\" [default] [power] [integrated] [optimize] \n"
    " default - remove per application settigs\n"
    " power - use Nvidia\n"
    " integrated - use integrated\n"
    " optimize - apply recommended Nvidia setting\n";

void CommandLineInfo::ParseArgument(const char16_t* text, bool isFlag, bool isLast) {
  ++argumentIndex_;
  CCommandLineInfoW::ParseArgument(text, isFlag, isLast);
}

void CommandLineInfo::ParseWordArgument(const char16_t* word) {
  CCommandLineInfoW::ParseWordArgument(word);
  qsStringUtf8 lower(word ? word : u"");
  lower.MakeLower();
  const char* text = lower.GetText();
  if (std::strcmp(text, "power") == 0) {
    power = true;
  } else if (std::strcmp(text, "integrated") == 0) {
    integrated = true;
  } else if (std::strcmp(text, "default") == 0) {
    removeProfile = true;
  } else if (std::strcmp(text, "optimize") == 0) {
    optimize = true;
  } else if (std::strcmp(text, "help") == 0) {
    ShowMessage(kUsageText);
    platform::ExitProcess(-1);
  } else if (std::strncmp(text, "executable=", 11) == 0) {
    // The prefix is ASCII, so its 11 bytes are the word's first 11 units;
    // the path after it keeps its own letter case. The bytes given are kept
    // when they are this word: a path that is not UTF-8 must stay distinct
    // (and be refused), not become U+FFFD marks shared with other paths.
    const std::string* raw = RawArgument(argumentIndex_);
    if (raw && platform::ToUtf16Lossy(*raw) == word) {
      executablePath = raw->substr(11).c_str();
    } else {
      qsStringUtf8 path(word + 11);
      executablePath = path;
    }
  }
}
