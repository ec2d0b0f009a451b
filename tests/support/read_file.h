// Reading a whole file for a test's check.
#pragma once

#include <string>

// The file's bytes, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A program's text output as read back: Windows programs end their lines
// with CR LF on standard output and error, which this turns into LF.
std::string ReadTextOutput(const std::string& path);
