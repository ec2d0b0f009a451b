// Environment variables for the tests: setting and removing them, and an
// override that puts the previous values back when it goes.
#pragma once

#include <map>
#include <optional>
#include <string>

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);
// The value, or nothing when the variable is not set.
std::optional<std::string> GetEnvironment(const std::string& name);
// Sets TZ and makes the C library's local time follow it at once.
void SetTimeZone(const std::string& zone);

class EnvironmentOverride {
 public:
  EnvironmentOverride() = default;
  ~EnvironmentOverride();
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  void Remember(const std::string& name);
  std::map<std::string, std::optional<std::string>> saved_;
};
