/*
 * Sets, reads and removes environment variables on Windows and POSIX. EnvironmentOverride records
 * each name's value before its first change through it. Its destructor writes those values back,
 * or removes names that were unset before.
 */
#include "tests/support/environment.h"

#include <stdlib.h>
#include <time.h>

#ifdef _WIN32
// The C library's copy and the process's environment block change together.
void SetEnvironment(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

// _putenv_s with an empty value removes the variable.
void UnsetEnvironment(const std::string& name) { ::_putenv_s(name.c_str(), ""); }
#else
void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }
#endif

std::optional<std::string> GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void SetTimeZone(const std::string& zone) {
  SetEnvironment("TZ", zone);
  ::tzset();
}

EnvironmentOverride::~EnvironmentOverride() {
  for (const auto& [name, value] : saved_) {
    if (value)
      SetEnvironment(name, *value);
    else
      UnsetEnvironment(name);
  }
}

void EnvironmentOverride::Remember(const std::string& name) {
  // Only the first change of a name is saved. Set("A","1") then Set("A","2") still restores A's
  // value from before both.
  if (!saved_.count(name)) saved_[name] = GetEnvironment(name);
}

void EnvironmentOverride::Set(const std::string& name, const std::string& value) {
  Remember(name);
  SetEnvironment(name, value);
}

void EnvironmentOverride::Unset(const std::string& name) {
  Remember(name);
  UnsetEnvironment(name);
}
