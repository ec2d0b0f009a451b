// The locale names of a POSIX system: the user's from the environment, the
// system's from the distribution's locale file.
#include <fstream>
#include <string>

#include "platform/locale_source.h"
#include "platform/process.h"

namespace platform {
namespace {

std::string ReadLangFrom(const char* path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("LANG=", 0) == 0) {
      std::string v = line.substr(5);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return {};
}

}  // namespace

std::string OsSystemLocaleName() {
  std::string name = ReadLangFrom("/etc/default/locale");
  return name.empty() ? ReadLangFrom("/etc/locale.conf") : name;
}

std::string OsUserLocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES"}) {
    std::string name = GetEnvironmentVariable(var);
    if (!name.empty()) return name;
  }
  return {};
}

}  // namespace platform
