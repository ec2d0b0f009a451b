/*
 * Runs a command-line program to its end with posix_spawn. Standard input comes from /dev/null,
 * and standard output and error go to two files in a temporary folder, which are read into a
 * ProgramRun after the child is reaped. With terminal set, the program runs inside script(1) so it
 * sees a pseudo-terminal of a set width.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

std::string ShellQuote(const std::string& text) {
  // Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen).
  // Example: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, bool terminal, int columns) {
  ProgramRun run;
  TempFolder capture("zn-run");
  std::string outPath = capture / "out", errPath = capture / "err";
  std::vector<std::string> argText;
  std::string executable = program;
  if (terminal) {
    // script(1) gives the program a terminal; its own output is what the
    // terminal showed, standard output and error together.
    std::string command = "stty cols " + std::to_string(columns) + " 2>/dev/null; exec " + ShellQuote(program);
    for (const std::string& a : arguments) command += " " + ShellQuote(a);
    executable = "/usr/bin/script";
    // /dev/null as script's typescript file means only script's own standard output carries the
    // session.
    argText = {executable, "-qec", command, "/dev/null"};
  } else {
    argText.push_back(program);
    argText.insert(argText.end(), arguments.begin(), arguments.end());
  }
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The folder change happens in the child only.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  int started = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On spawn failure, status stays -1 and out and err stay empty.
  if (started != 0) return run;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The files are read after the child is reaped, so they hold all it wrote.
  run.out = ReadWholeFile(outPath);
  run.err = ReadWholeFile(errPath);
  return run;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened sets error and yields no entries instead of throwing.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // Sorted because directory order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}
