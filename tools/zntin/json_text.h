// JSON string literals.
#pragma once

#include <string>

namespace zntin {

// The text as a JSON string, quotes included; bytes that are not valid
// UTF-8 become U+FFFD so that the output stays valid JSON.
std::string JsonString(const std::string& text);

}  // namespace zntin
