// The decision a run works on: which executable, and which mode flags.
#pragma once

#include "qs_string/qs_string.h"
#include "shell/command_line_info.h"

class CommandLineInfo : public CCommandLineInfoW {
 public:
  // Counts the arguments, so that a word can be matched with its bytes.
  void ParseArgument(const char16_t* text, bool isFlag, bool isLast) override;
  void ParseWordArgument(const char16_t* word) override;

  bool power = false;          // use the dedicated NVIDIA processor
  bool integrated = false;     // use the integrated processor
  bool optimize = false;       // write the recommended 3D settings
  bool removeProfile = false;  // delete the executable's driver profile ("default")
  bool interactive = false;    // the mode chooser was shown; only then are messages shown
  qsString executablePath;     // UTF-8 when valid; else the bytes given, which the run refuses

 private:
  std::size_t argumentIndex_ = 0;  // of the argument being parsed (1: the first)
};

// The text "help" shows.
extern const char* const kUsageText;
