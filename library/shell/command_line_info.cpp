/*
 * Walks the process's arguments after the program name and hands each one to CCommandLineInfoW. A
 * leading '-' or '/' marks a flag and is stripped. Flags set the shell command and the embedding,
 * automation, per-user and splash options. Plain words fill the file name and, when printing to a
 * printer, the printer, driver and port names. After the last argument FinishParsing settles the
 * command and the splash.
 */
#include "shell/command_line_info.h"

#include <string>

#include "include/ascii.h"
#include "platform/framework/user_control.h"
#include "platform/process.h"

namespace {

// A null text is taken as empty.
std::u16string LowerAscii(const char16_t* text) {
  return AsciiLowerCopy(std::u16string_view(text ? text : u""));
}

}  // namespace

void CCommandLineInfoW::ParseArgument(const char16_t* text, bool isFlag, bool isLast) {
  if (isFlag)
    ParseFlagArgument(text);
  else
    ParseWordArgument(text);
  FinishParsing(isLast);
}

void CCommandLineInfoW::ParseFlagArgument(const char16_t* flag) {
  // Some flags are compared exactly and others after ASCII lowering. "pt", "p", the register,
  // "unregister"/"unregserver" and DDE flags must match in case; "unregisterperuser",
  // "unregserverperuser", "embedding", "automation" and the restart prefix match in any case.
  const std::u16string exact(flag ? flag : u"");
  const std::u16string lower = LowerAscii(flag);
  static const std::u16string restartPrefix = u"restartbyrestartmanager";
  if (exact == u"pt") {
    shellCommand = FilePrintTo;
  } else if (exact == u"p") {
    shellCommand = FilePrint;
  } else if (exact == u"register" || exact == u"regserver") {
    shellCommand = AppRegister;
  } else if (exact == u"registerperuser" || exact == u"regserverperuser") {
    shellCommand = AppRegister;
    registerPerUser = 1;
  } else if (exact == u"unregister" || exact == u"unregserver") {
    shellCommand = AppUnregister;
  } else if (lower == u"unregisterperuser" || lower == u"unregserverperuser") {
    shellCommand = AppUnregister;
    registerPerUser = 1;
  } else if (lower.compare(0, restartPrefix.size(), restartPrefix) == 0) {
    // Only a 60-character flag counts. Its last 36 characters become the restart identifier,
    // skipping the one character after the 23-character prefix; any other length is ignored.
    if (exact.size() == 60) {
      shellCommand = RestartByRestartManager;
      restartIdentifier.AssignWide(exact.substr(60 - 36).c_str());
    }
  } else if (exact == u"ddenoshow") {
    shellCommand = FileDDENoShow;
    // The DDE, embedding and automation flags all clear the user-control flag through
    // AfxOleSetUserCtrl(false).
    framework::AfxOleSetUserCtrl(false);
  } else if (exact == u"dde") {
    shellCommand = FileDDE;
    framework::AfxOleSetUserCtrl(false);
  } else if (lower == u"embedding") {
    runEmbedded = 1;
    showSplash = 0;
    framework::AfxOleSetUserCtrl(false);
  } else if (lower == u"automation") {
    runAutomated = 1;
    showSplash = 0;
    framework::AfxOleSetUserCtrl(false);
  }
}

void CCommandLineInfoW::ParseWordArgument(const char16_t* word) {
  // The first word is always the file name. Later words are used only for print-to, filling
  // printer, driver and port in turn; any further words are dropped.
  if (fileName.IsEmpty()) {
    fileName.AssignWide(word);
  } else if (shellCommand == FilePrintTo) {
    if (printerName.IsEmpty())
      printerName.AssignWide(word);
    else if (driverName.IsEmpty())
      driverName.AssignWide(word);
    else if (portName.IsEmpty())
      portName.AssignWide(word);
  }
}

void CCommandLineInfoW::FinishParsing(bool isLast) {
  if (!isLast) return;
  // A file name given without any other command turns FileNew into FileOpen.
  if (shellCommand == FileNew && !fileName.IsEmpty()) shellCommand = FileOpen;
  // Splash is recomputed from the final embedded and automated flags, overriding what any flag
  // set.
  showSplash = !runEmbedded && !runAutomated;
}

void ParseWideCommandLine(CCommandLineInfoW& info) {
  const auto& args = platform::GetCommandLineArgs();
  // Index 0 is the program name. With no further arguments ParseArgument never runs, so
  // FinishParsing does not run either.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    // A lone "-" becomes an empty flag, which matches nothing.
    bool isFlag = !arg.empty() && (arg[0] == u'-' || arg[0] == u'/');
    const char16_t* text = arg.c_str() + (isFlag ? 1 : 0);
    info.ParseArgument(text, isFlag, i + 1 == args.size());
  }
}
