// A strict JSON reader for checking drs-inspect's output: whether the text
// is one valid JSON value, and the strings it holds (escapes decoded).
#pragma once

#include <string>
#include <vector>

namespace nvapi::testing {

bool ParseJson(const std::string& text, std::vector<std::string>* strings);

}  // namespace nvapi::testing
