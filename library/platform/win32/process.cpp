#include "platform/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"
#include "platform/process_internal.h"
#include "platform/text.h"

namespace platform {
// The arguments come from the UTF-16 command line, split by the system's
// own splitter: argv of main is in the ANSI code page and loses characters.
void InitProcess(int argc, char** argv) {
  auto& args = internal::CommandLineArgs();
  args.clear();
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide) {
    for (int i = 0; i < count; ++i) {
      std::wstring w(wide[i]);
      args.emplace_back(w.begin(), w.end());
    }
    ::LocalFree(wide);
    return;
  }
  for (int i = 0; i < argc; ++i) args.push_back(ToUtf16Lossy(argv[i] ? argv[i] : ""));
}

std::string GetEnvironmentVariable(const char* name, bool* present) {
  if (present) *present = false;
  if (!name) return {};
  std::wstring wideName = win32::Wide(name);
  DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    // Set but empty gives 0 with no error.
    if (::GetLastError() == 0 && present) *present = true;
    return {};
  }
  std::wstring value(size, L'\0');
  DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (got == 0 || got >= size) return {};
  value.resize(got);
  if (present) *present = true;
  return win32::Narrow(value);
}

std::string GetModuleFileName() {
  std::wstring path(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  return win32::Narrow(path);
}

unsigned long GetCurrentProcessId() { return ::GetCurrentProcessId(); }

// The calling thread waits until another process resumes it.
void StopProcess() { ::SuspendThread(::GetCurrentThread()); }

unsigned long GetSystemThreadId() { return ::GetCurrentThreadId(); }

}  // namespace platform
