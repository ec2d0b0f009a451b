// Where the shader programs' text files are and how they are read.
#pragma once

#include <string>

// The folder the shader files are read from: the directory variable
// "exedir$" followed by "3dview\shaders\". When the variable is not set (as
// in a plain installation, where no installer has written it), the folder of
// the running executable stands in for it. The separators are the platform
// file calls' business ('\' names a folder there too).
std::string ShaderFolder();

// ShaderFolder() followed by the file name.
std::string ShaderFilePath(const char* fileName);

// The source as the compiler gets it: the text line by line, each line
// followed by "\n" (a carriage return before a line end is dropped, as a
// text-mode read would). Any bytes are accepted.
std::string ShaderSourceFromText(const std::string& text);

// Reads a whole shader file into `source` (ShaderSourceFromText of its
// bytes); false, with `source` empty, when it cannot be opened.
bool ReadShaderFile(const std::string& path, std::string* source);
