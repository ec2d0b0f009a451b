// GLSL shader programs: read from their text files, compiled and linked on
// first use, and kept in a per-scene cache for the life of the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qs_string/qs_string.h"

// One program of the cache.
struct ShaderGL {
  qsString vertexFile;
  qsString fragmentFile;
  uint32_t programId = 0;  // none until linked
};

// Loads the two files (ShaderFilePath), compiles, links and fills the entry.
// Needs a current OpenGL context; initialises GLEW on first use
// (EnsureShaderSupport). Returns the program id, or 0 when the shaders are
// not supported or the vertex file cannot be opened. Compile and link
// errors are written to the debugger output, and the id is returned all the
// same.
uint32_t LoadShaders(ShaderGL& entry, const char* vertexFile, const char* fragmentFile);

// The programs of one scene, in load order. Entries are only added.
class ShaderCache {
 public:
  ShaderCache() = default;
  // Deletes the programs; the scene's context should be current then (with
  // none current, OpenGL ignores the calls).
  ~ShaderCache();
  ShaderCache(const ShaderCache&) = delete;
  ShaderCache& operator=(const ShaderCache&) = delete;

  // The program of the first entry with exactly these file names; else a
  // fresh load, kept only when it gave a program. 0 when none.
  uint32_t GetProgram(const char* vertexFile, const char* fragmentFile);

  std::size_t GetCount() const { return entries_.size(); }
  // Entry `index` (0-based) in load order.
  const ShaderGL& GetEntry(std::size_t index) const { return *entries_.at(index); }

 private:
  std::vector<std::unique_ptr<ShaderGL>> entries_;
};
