// Command-line information for a UTF-16 command line: the framework's shell
// flags and the plain words, filled by ParseWideCommandLine.
#pragma once

#include "platform/framework/cobject.h"
#include "qs_string/qs_string.h"

class CCommandLineInfoW : public framework::CObject {
 public:
  enum ShellCommand {
    FileNew = 0,
    FileOpen = 1,
    FilePrint = 2,
    FilePrintTo = 3,
    FileDDE = 4,
    FileDDENoShow = 5,
    AppRegister = 6,
    AppUnregister = 7,
    RestartByRestartManager = 8,
  };

  CCommandLineInfoW() = default;
  ~CCommandLineInfoW() override = default;

  // Calls ParseFlagArgument or ParseWordArgument, then FinishParsing.
  virtual void ParseArgument(const char16_t* text, bool isFlag, bool isLast);
  virtual void ParseFlagArgument(const char16_t* flag);
  virtual void ParseWordArgument(const char16_t* word);
  virtual void FinishParsing(bool isLast);

  int showSplash = 1;
  int runEmbedded = 0;
  int runAutomated = 0;
  int registerPerUser = 0;
  int shellCommand = FileNew;
  qsStringUtf8 fileName;
  qsStringUtf8 printerName;
  qsStringUtf8 driverName;
  qsStringUtf8 portName;
  qsStringUtf8 restartIdentifier;
};

// Parses the process's command line (argument 0 skipped): a leading '-' or
// '/' makes an argument a flag.
void ParseWideCommandLine(CCommandLineInfoW& info);
