// The process arguments as the bytes the program was given. The platform
// hands the arguments on as UTF-16, with each byte that is not UTF-8 replaced
// by U+FFFD, which would make two different paths one; the path of an
// executable= word is taken from these bytes instead, so that such a path is
// refused rather than changed.
#pragma once

#include <cstddef>
#include <string>

// Called by main with its own arguments, before the framework starts.
void KeepRawArguments(int argc, char** argv);

// The bytes of argument `index` (0 names the program), or null when none
// were kept for it.
const std::string* RawArgument(std::size_t index);
