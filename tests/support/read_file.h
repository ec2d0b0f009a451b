// Reading a whole file for a test's check.
#pragma once

#include <string>

// The file's bytes, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
