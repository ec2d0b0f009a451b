/*
 * Reads a vertex and a fragment file, compiles each into a shader object, links them into a
 * program and sends any info logs to the debugger output. The shader objects are deleted after
 * linking, so only the program id lives on. ShaderCache returns an earlier program for the same
 * pair of file names, or loads a new one and keeps it.
 */
#include "render/shader_program.h"

#include <GL/glew.h>

#include <cstring>
#include <string>

#include "qs_string/format.h"
#include "render/opengl_startup.h"
#include "render/shader_files.h"

namespace {

// A non-empty info log goes to the debugger output with a line end after it.
void TraceInfoLog(GLuint object, bool program) {
  // The reported log length counts the terminating zero. The buffer gets one more zero byte and is
  // then cut at the first zero, so the traced text never carries trailing zeros.
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::string log(std::size_t(length) + 1, '\0');
  GLsizei written = 0;
  if (program)
    glGetProgramInfoLog(object, length, &written, log.data());
  else
    glGetShaderInfoLog(object, length, &written, log.data());
  log.resize(std::strlen(log.c_str()));
  if (!log.empty()) Trace("%s\n", log.c_str());
}

void Compile(GLuint shader, const char* fileName, const std::string& source) {
  Trace("Compiling shader : %s\n", fileName);
  const GLchar* text = source.c_str();
  // The explicit length makes OpenGL take exactly the string's bytes, without relying on a
  // terminator.
  const GLint length = GLint(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  TraceInfoLog(shader, false);
}

}  // namespace

uint32_t LoadShaders(ShaderGL& entry, const char* vertexFile, const char* fragmentFile) {
  if (!vertexFile) vertexFile = "";
  if (!fragmentFile) fragmentFile = "";
  // The shader calls below go through the extension loader, so support must be confirmed first;
  // without it nothing is created.
  if (!EnsureShaderSupport()) return 0;

  GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
  GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);

  std::string vertexSource;
  // When the vertex file cannot be opened, both shader objects are deleted and `entry` is left
  // untouched.
  if (!ReadShaderFile(ShaderFilePath(vertexFile), &vertexSource)) {
    Trace(
        "Impossible to open %s. Are you in the right directory ? Don't forget to read the FAQ !\n",
        vertexFile);
    // Nothing will use them.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return 0;
  }
  std::string fragmentSource;
  // A fragment file that cannot be read leaves an empty source. That source is still compiled and
  // linked; any errors only reach the trace, and the program id is returned.
  ReadShaderFile(ShaderFilePath(fragmentFile), &fragmentSource);  // missing: empty

  Compile(vertexShader, vertexFile, vertexSource);
  Compile(fragmentShader, fragmentFile, fragmentSource);

  Trace("Linking program\n");
  GLuint program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  TraceInfoLog(program, true);

  // A linked program keeps its code, so the shaders can be detached and deleted now.
  glDetachShader(program, vertexShader);
  glDetachShader(program, fragmentShader);
  glDeleteShader(vertexShader);
  glDeleteShader(fragmentShader);

  // The entry is filled only on this path, so a cached entry always has a nonzero id.
  entry.programId = program;
  entry.vertexFile = vertexFile;
  entry.fragmentFile = fragmentFile;
  return program;
}

ShaderCache::~ShaderCache() {
  // glDeleteProgram is a loader function pointer, null until the loader is initialised; the loop
  // is skipped then.
  if (!glDeleteProgram) return;
  for (const auto& entry : entries_)
    if (entry->programId) glDeleteProgram(entry->programId);
}

uint32_t ShaderCache::GetProgram(const char* vertexFile, const char* fragmentFile) {
  // A null name matches like "", so ("a.vert", null) and ("a.vert", "") find the same entry.
  if (!vertexFile) vertexFile = "";
  if (!fragmentFile) fragmentFile = "";
  for (const auto& entry : entries_)
    if (std::strcmp(entry->vertexFile.GetText(), vertexFile) == 0 &&
        std::strcmp(entry->fragmentFile.GetText(), fragmentFile) == 0 && entry->programId)
      return entry->programId;
  auto entry = std::make_unique<ShaderGL>();
  uint32_t program = LoadShaders(*entry, vertexFile, fragmentFile);
  // A failed load is not stored, so the next request for the pair reads the files again.
  if (!program) return 0;
  entries_.push_back(std::move(entry));
  return program;
}
