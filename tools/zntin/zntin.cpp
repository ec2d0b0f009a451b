/*
 * Entry point of the tool. It parses the arguments and answers help requests. Otherwise it sets up
 * progress display and hands the command line to the Run function that matches the command name.
 * Failure and out-of-memory become a message on stderr and an exit status.
 */
#include <cstdio>
#include <new>

#include "commands.h"
#include "failure.h"
#include "platform/terminal.h"
#include "progress.h"

namespace zntin {

int RunZntin(const std::vector<std::string>& arguments) {
  // With no arguments at all, usage goes to stderr with a usage-error status.
  if (arguments.empty()) {
    std::fputs(UsageText().c_str(), stderr);
    return kUsageError;
  }
  try {
    CommandLine line = ParseCommandLine(arguments);
    if (line.help) {
      // Help was asked for, so it goes to stdout with success status: the command's own text, or
      // general usage when no command was named.
      std::fputs((line.command ? CommandHelpText(*line.command) : UsageText()).c_str(), stdout);
      return kDone;
    }
    // Progress is shown only when --quiet is absent and stderr is a terminal.
    Progress::Configure(!line.quiet && platform::IsTerminal(stderr), stderr, platform::TerminalColumns(stderr));
    ConsoleRoute route;
    const std::string name = line.command->name;
    if (name == "info") return RunInfo(line);
    if (name == "triangulate") return RunTriangulate(line);
    if (name == "check") return RunCheck(line);
    if (name == "repair") return RunRepair(line);
    if (name == "contour") return RunContour(line);
    if (name == "simplify") return RunSimplify(line);
    if (name == "convert") return RunConvert(line);
    if (name == "render") return RunRender(line);
    // A name matching none of the commands above is a usage failure.
    Fail(kUsageError, "zntin: unknown command '" + name + "'");
  } catch (const Failure& failure) {
    // Any open progress display is ended, and stdout is flushed, before the error text is printed.
    Progress::End();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", failure.what());
    return failure.status();
  } catch (const std::bad_alloc&) {
    Progress::End();
    std::fprintf(stderr, "zntin: out of memory\n");
    return kFailed;
  }
}

}  // namespace zntin
