/*
 * Reads and writes entries of the "lisp" section of morwick.ini, whose path is the user-folder
 * buffer followed by the file name. Each call reopens that section with OpenIni before it reads or
 * stores anything.
 */
#include "fileutil/lisp_variables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bindings/settings_binding.h"
#include "qs_string/format.h"
#include "qs_string/localisation.h"

namespace {

char userDirectory[kUserDirectorySize];

std::string LispIniPath() {
  // strnlen stops at the buffer's end, so an unterminated folder text still gives a bounded
  // prefix.
  return std::string(userDirectory, strnlen(userDirectory, kUserDirectorySize)) + "morwick.ini";
}

}  // namespace

char* UserDirectoryBuffer() { return userDirectory; }

int GetLispVariable(char* out, std::size_t outSize, const char* name) {
  if (!out || outSize == 0 || out == userDirectory) return 0;
  out[0] = '\0';
  std::string path = LispIniPath();
  OpenIni("Morwick", "lisp", path.c_str());
  char text[kLispVariableMaxLength + 1] = {};
  int result = ReadIniString(name, text, int(kLispVariableMaxLength));
  if (result) {
    // The last slot is forced to a terminator so that strlen below stays inside text even when the
    // read filled it.
    text[kLispVariableMaxLength] = '\0';
    // The copy is bounded by outSize - 1, leaving room for the terminator written after it.
    std::size_t length = std::min(std::strlen(text), outSize - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
  }
  return result;
}

void SetLispVariable(const char* name, int32_t value) {
  std::string path = LispIniPath();
  OpenIni("Morwick", "lisp", path.c_str());
  // Stores become durable only when committed. The translation is data,
  // never a format.
  if (StoreIniLong(name, value) == 0 || CommitIni() == 0)
    Trace("%s", Translate("Unable to set AutoLisp variable\n"));
}
