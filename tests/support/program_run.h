// Running a program to its end with its standard output and standard error
// captured apart, for tests of command-line tools; and the file-system
// details such tests arrange (symbolic links).
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, 128 + signal number when killed, -1 not started
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in the folder `folder` ("" the current
// one), standard input empty. With `terminal` its standard error is a
// pseudo-terminal (through script(1)) of `columns` columns; out and err are
// then both what the terminal showed.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder = "", bool terminal = false, int columns = 80);

// Makes `link` a symbolic link to `target`; false when it cannot.
bool MakeSymbolicLink(const std::string& target, const std::string& link);

// The names in a folder ("." and ".." left out), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
