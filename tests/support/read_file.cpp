/*
 * Reads files whole for tests' checks, with a variant that turns CR LF pairs into LF.
 */
#include "tests/support/read_file.h"

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // If the file could not be opened, nothing is copied and bytes stays empty.
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ReadTextOutput(const std::string& path) {
  std::string text = ReadWholeFile(path);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}
