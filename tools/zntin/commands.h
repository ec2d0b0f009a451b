// The commands of zntin. Each returns its exit status or throws Failure.
#pragma once

#include "command_line.h"

namespace zntin {

int RunInfo(const CommandLine& line);
int RunTriangulate(const CommandLine& line);
int RunConvert(const CommandLine& line);
int RunCheck(const CommandLine& line);
int RunRepair(const CommandLine& line);
int RunContour(const CommandLine& line);
int RunSimplify(const CommandLine& line);
int RunRender(const CommandLine& line);

// The whole program: parses the arguments (without the program name), runs
// the command, prints its failure. Returns the exit status.
int RunZntin(const std::vector<std::string>& arguments);

}  // namespace zntin
