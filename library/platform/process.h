// The process: its arguments, its environment, its executable and its end.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Records the process arguments; every program's main calls it first.
void InitProcess(int argc, char** argv);

// The process arguments as UTF-16, already split (the shell's splitting plays
// the part of the platform's splitter); argument 0 names the program. Bytes
// that are not UTF-8 arrive as U+FFFD.
const std::vector<std::u16string>& GetCommandLineArgs();

// Ends the process at once. Exit actions run in the reverse order of their
// registration (the destructors of static objects are among them); a status
// of -1 reaches the shell as 255.
[[noreturn]] void ExitProcess(int status);

// Registers an action for the process end (normal return from main or
// ExitProcess). Returns false when it cannot be registered.
bool RegisterExitAction(void (*action)());

// The value of an environment variable; `present` tells whether it is set.
std::string GetEnvironmentVariable(const char* name, bool* present = nullptr);

// Full path of the running executable ("" when unknown).
std::string GetModuleFileName();

// Identifier of the running process.
unsigned long GetCurrentProcessId();

// Stops the whole process until another process continues it (tests hold a
// process between two of its calls this way).
void StopProcess();

// The system's identifier of the calling thread: distinct for every living
// thread of the machine (a hash of std::thread::id could collide).
unsigned long GetSystemThreadId();

}  // namespace platform
