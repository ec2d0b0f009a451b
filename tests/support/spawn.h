// Starting a program with an environment of the test's choosing and its
// output in a file, on either system (the end-to-end tests of the real
// programs, also under Wine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A started program: its process id on POSIX, a process handle on Windows.
using ProcessId = std::int64_t;

// This process's environment as NAME=value entries.
std::vector<std::string> CurrentEnvironment();

// Starts args[0] (a path; on Windows ".exe" may be left out) with `args`
// and exactly the environment `environment` (NAME=value entries; of two
// entries with one name the first counts), its standard output and error
// into the file `output`. -1 when it could not be started.
ProcessId SpawnProgram(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, const std::string& output);

// Waits for the program's end: its exit status, or 128 + the signal that
// ended it (POSIX).
int WaitProgram(ProcessId process);
