/*
 * Builds the shader folder from the "exedir$" variable or, failing that, the executable's folder.
 * It then reads a shader file's raw bytes and rewrites their line ends into the form the compiler
 * is given.
 */
#include "render/shader_files.h"

#include <cstdio>
#include <cstring>

#include "fileutil/lisp_variables.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "shell/user_message.h"

namespace {

constexpr const char* kShaderSubfolder = "3dview\\shaders\\";

// Either kind of slash counts, so a folder such as "C:/app/" gets no extra backslash.
bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Gives an empty string when the module path is unknown or its directory part cannot be taken;
// ShaderFolder appends any missing separator.
std::string ExecutableFolder() {
  std::string module = platform::GetModuleFileName();
  char folder[platform::MAX_PATH * 4] = "";
  if (module.empty() || !GetDirectoryPart(module.c_str(), folder, sizeof folder)) return {};
  return folder;
}

}  // namespace

std::string ShaderFolder() {
  char variable[kLispVariableMaxLength + 1] = "";
  std::string folder;
  // A variable that is set but empty falls back to the executable folder as well.
  if (GetLispVariable(variable, sizeof variable, "exedir$") && variable[0])
    folder = variable;
  else
    folder = ExecutableFolder();
  // An empty folder gets no separator, so the result is then the bare relative "3dview\shaders\".
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += '\\';
  return folder + kShaderSubfolder;
}

std::string ShaderFilePath(const char* fileName) {
  // A null name gives the folder itself.
  return ShaderFolder() + (fileName ? fileName : "");
}

// At most one "\n" is added (after a last line that has none) and "\r" only shrinks the text, so
// size + 1 is enough. Example: "a\r\nb" gives "a\n" and then "b\n", so the result is "a\nb\n". A
// "\r" at the end of an unterminated last line is kept. Empty text gives an empty result.
std::string ShaderSourceFromText(const std::string& text) {
  std::string source;
  source.reserve(text.size() + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    bool terminated = end != std::string::npos;
    if (!terminated) end = text.size();
    std::size_t length = end - start;
    if (terminated && length > 0 && text[end - 1] == '\r') --length;
    source.append(text, start, length);
    source += '\n';
    start = end + 1;
  }
  return source;
}

bool ReadShaderFile(const std::string& path, std::string* source) {
  // Cleared first, so `source` is empty when the file cannot be opened.
  source->clear();
  std::FILE* file = platform::OpenFile(path.c_str(), "rb");
  if (!file) return false;
  std::string text;
  char block[8192];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
  std::fclose(file);
  *source = ShaderSourceFromText(text);
  return true;
}
