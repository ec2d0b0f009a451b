/*
 * Starts a program with a given environment and its standard output and error in one file, then
 * waits for it, through one ProcessId on Windows and POSIX. On Windows the id carries the process
 * handle, which WaitProgram closes, so an id is waited for once. On POSIX the id is the pid. Both
 * spawn paths pass the environment through FirstOfEachName. CurrentEnvironment gives NAME=value
 * entries to build such environments from.
 */
#include "tests/support/spawn.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <cctype>
#include <set>

namespace {

// Drops later entries of a name already given (the first one counts).
std::vector<std::string> FirstOfEachName(const std::vector<std::string>& environment) {
  std::vector<std::string> out;
  std::set<std::string> names;
  for (const std::string& entry : environment) {
    // An entry without '=' counts whole as its name.
    std::string name = entry.substr(0, entry.find('='));
#ifdef _WIN32
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));  // names ignore case
#endif
    // Example: {"A=1","B=2","A=3"} keeps A=1 and B=2.
    if (names.insert(name).second) out.push_back(entry);
  }
  return out;
}

}  // namespace

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call measures the UTF-16 length, and the second converts into a buffer of that size.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text) {
  // With length -1 the count includes the terminator, hence n - 1.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// One argument quoted the way the C run-time library splits it again.
std::wstring Quote(const std::wstring& argument) {
  // Arguments without a space, tab or quote pass unchanged. Empty ones still get quotes so they
  // are not lost.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes stay literal unless a quote follows; then they are doubled plus one to escape
    // it. Example: a\"b becomes "a\\\"b".
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes are doubled so the closing quote is not escaped.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* p = block; p && *p; p += wcslen(p) + 1) {
    if (*p == L'=') continue;  // the per-drive current folders
    out.push_back(Narrow(p));
  }
  if (block) ::FreeEnvironmentStringsW(block);
  return out;
}

ProcessId SpawnProgram(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, const std::string& output) {
  if (args.empty()) return -1;
  std::wstring program = Wide(args[0]);
  // Forward slashes become backslashes, and .exe is appended when missing.
  for (wchar_t& c : program)
    if (c == L'/') c = L'\\';
  if (program.size() < 4 || _wcsicmp(program.c_str() + program.size() - 4, L".exe") != 0)
    program += L".exe";
  std::wstring commandLine = Quote(program);
  for (std::size_t i = 1; i < args.size(); ++i) commandLine += L" " + Quote(Wide(args[i]));
  // The block holds NAME=value entries, each ended by a NUL, with one more NUL closing the list,
  // as CREATE_UNICODE_ENVIRONMENT expects.
  std::wstring block;
  for (const std::string& entry : FirstOfEachName(environment)) {
    block += Wide(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // "/dev/null" maps to NUL, the Windows null device.
  std::wstring outputPath = Wide(output == "/dev/null" ? "NUL" : output);
  // The handle is inheritable so the child can use it. The share flags let other opens, and
  // deletion, proceed while the program runs, and CREATE_ALWAYS truncates.
  HANDLE file = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = file;
  startup.hStdError = file;
  PROCESS_INFORMATION process{};
  // Detached: no console of its own, whose host could hold the output file
  // open after the program has ended.
  BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, block.data(),
                                  nullptr, &startup, &process);
  ::CloseHandle(file);
  // The parent's file handle is closed before this check, so only the child keeps the file open.
  if (!started) return -1;
  ::CloseHandle(process.hThread);
  // The thread handle is closed, and the process handle becomes the id.
  return ProcessId(reinterpret_cast<std::intptr_t>(process.hProcess));
}

int WaitProgram(ProcessId process) {
  // -1 is SpawnProgram's failure id. 127 matches what the POSIX child exits with when execve
  // fails.
  if (process == -1) return 127;
  HANDLE handle = reinterpret_cast<HANDLE>(std::intptr_t(process));
  ::WaitForSingleObject(handle, INFINITE);
  // Stays 127 if GetExitCodeProcess fails. Example: exit code 300 gives 44.
  DWORD status = 127;
  ::GetExitCodeProcess(handle, &status);
  ::CloseHandle(handle);
  // The low byte, as a POSIX parent would see it.
  return int(status & 0xFF);
}

#else

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.push_back(*e);
  return out;
}

ProcessId SpawnProgram(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, const std::string& output) {
  if (args.empty()) return -1;
  std::vector<std::string> env = FirstOfEachName(environment);
  pid_t pid = ::fork();
  if (pid == 0) {
    // In the child, the output file is created or truncated and put on both standard output and
    // error.
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // -1 on fork failure, else the child's pid.
  return pid;
}

int WaitProgram(ProcessId process) {
  // Zero or negative ids name no process.
  if (process <= 0) return 127;
  int status = 0;
  ::waitpid(pid_t(process), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif
