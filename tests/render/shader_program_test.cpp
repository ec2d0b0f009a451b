// The program cache, the load, compile and link sequence and its traces, on
// a real OpenGL context.
#include "render/shader_program.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/opengl_startup.h"
#include "render/render_object_gl.h"
#include "render_fixture.h"

namespace {

using render_test::RealGl;

const char* const kVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "uniform mat4 MVP;\n"
    "void main() { gl_Position = MVP * vec4(position, 1.0); }\n";
const char* const kFragment =
    "#version 330 core\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }\n";

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

bool Linked(uint32_t program) {
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

class ShaderCacheTest : public RealGl {
 protected:
  void SetUp() override {
    RealGl::SetUp();
    if (IsSkipped()) return;
    UseOwnShaderFolder();
    WriteShader("Plain.vertexshader", kVertex);
    WriteShader("Plain.fragmentshader", kFragment);
  }
};

TEST_F(ShaderCacheTest, GoodPairTracesCompileAndLinkAndIsKeptWithItsNames) {
  ShaderCache cache;
  uint32_t program = cache.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  ASSERT_NE(program, 0u);
  EXPECT_TRUE(Linked(program));
  // Mesa writes no log for clean sources, so nothing else comes between.
  EXPECT_EQ(DebugOutput(),
            "Compiling shader : Plain.vertexshader\n"
            "Compiling shader : Plain.fragmentshader\n"
            "Linking program\n");
  ASSERT_EQ(cache.GetCount(), 1u);
  EXPECT_STREQ(cache.GetEntry(0).vertexFile.GetText(), "Plain.vertexshader");
  EXPECT_STREQ(cache.GetEntry(0).fragmentFile.GetText(), "Plain.fragmentshader");
  EXPECT_EQ(cache.GetEntry(0).programId, program);
  // The shaders were detached and deleted: the program holds none.
  GLint attached = -1;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 0);
}

TEST_F(ShaderCacheTest, SamePairAskedTwiceIsLoadedOnce) {
  ShaderCache cache;
  uint32_t first = cache.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  uint32_t second = cache.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(second, first);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(Occurrences(DebugOutput(), "Linking program\n"), 1);
}

// The comparison is exact and takes both names: another pairing of the same
// files, or a name differing in case, is a program of its own.
TEST_F(ShaderCacheTest, PairsDifferingInEitherNameAreSeparatePrograms) {
  WriteShader("Other.fragmentshader", kFragment);
  WriteShader("plain.vertexshader", kVertex);
  ShaderCache cache;
  uint32_t a = cache.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  uint32_t b = cache.GetProgram("Plain.vertexshader", "Other.fragmentshader");
  uint32_t c = cache.GetProgram("plain.vertexshader", "Plain.fragmentshader");
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, a);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(cache.GetCount(), 3u);
  EXPECT_EQ(cache.GetProgram("Plain.vertexshader", "Other.fragmentshader"), b);
}

TEST_F(ShaderCacheTest, MissingVertexFileIsTracedAndGivesNoProgram) {
  ShaderCache cache;
  EXPECT_EQ(cache.GetProgram("Missing.vertexshader", "Plain.fragmentshader"), 0u);
  EXPECT_EQ(DebugOutput(),
            "Impossible to open Missing.vertexshader. Are you in the right directory ? Don't "
            "forget to read the FAQ !\n");
  EXPECT_EQ(cache.GetCount(), 0u);
}

TEST_F(ShaderCacheTest, PairWhoseLoadFailedIsTriedAgain) {
  ShaderCache cache;
  EXPECT_EQ(cache.GetProgram("Late.vertexshader", "Plain.fragmentshader"), 0u);
  WriteShader("Late.vertexshader", kVertex);
  uint32_t program = cache.GetProgram("Late.vertexshader", "Plain.fragmentshader");
  EXPECT_NE(program, 0u);
  EXPECT_TRUE(Linked(program));
  EXPECT_EQ(cache.GetCount(), 1u);
}

// Compile and link failures are only reported: the caller gets the program
// id all the same.
TEST_F(ShaderCacheTest, SyntaxErrorGivesTheCompileLogAndAProgramId) {
  WriteShader("Broken.fragmentshader",
              "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0) }\n");
  ShaderCache cache;
  uint32_t program = cache.GetProgram("Plain.vertexshader", "Broken.fragmentshader");
  EXPECT_NE(program, 0u);
  EXPECT_FALSE(Linked(program));
  EXPECT_EQ(cache.GetCount(), 1u);
  std::string output = DebugOutput();
  std::size_t compiling = output.find("Compiling shader : Broken.fragmentshader\n");
  std::size_t linking = output.find("Linking program\n");
  ASSERT_NE(compiling, std::string::npos) << output;
  ASSERT_NE(linking, std::string::npos) << output;
  // The compiler's log (Mesa: "0:3(35): error: syntax error, ...") comes
  // between the two, and the linker's after.
  std::string compileLog = output.substr(compiling, linking - compiling);
  EXPECT_NE(compileLog.find("0:3("), std::string::npos) << output;
  EXPECT_NE(compileLog.find("error"), std::string::npos) << output;
  EXPECT_GT(output.size(), linking + std::strlen("Linking program\n")) << output;
}

// A fragment file that cannot be opened is compiled as an empty source.
TEST_F(ShaderCacheTest, MissingFragmentFileCompilesAnEmptySource) {
  ShaderCache cache;
  uint32_t program = cache.GetProgram("Plain.vertexshader", "Absent.fragmentshader");
  EXPECT_NE(program, 0u);
  EXPECT_FALSE(Linked(program));
  std::string output = DebugOutput();
  EXPECT_EQ(output.find("Impossible to open"), std::string::npos);
  EXPECT_NE(output.find("Compiling shader : Absent.fragmentshader\n"), std::string::npos);
}

// Windows line ends and a last line without one reach the compiler as
// lines of their own.
TEST_F(ShaderCacheTest, WindowsLineEndsAndAnUnterminatedLastLineCompile) {
  WriteShader("Crlf.vertexshader",
              "#version 330 core\r\nlayout(location = 0) in vec3 position;\r\n"
              "void main() { gl_Position = vec4(position, 1.0); }");
  ShaderCache cache;
  uint32_t program = cache.GetProgram("Crlf.vertexshader", "Plain.fragmentshader");
  EXPECT_TRUE(Linked(program)) << DebugOutput();
}

TEST_F(ShaderCacheTest, CompanionAsksItsScene) {
  SceneGL scene;
  RenderObjectGL first, second;
  first.SetParent(&scene);
  second.SetParent(&scene);
  uint32_t program = first.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  EXPECT_NE(program, 0u);
  EXPECT_EQ(second.GetProgram("Plain.vertexshader", "Plain.fragmentshader"), program);
  EXPECT_EQ(scene.Programs().GetCount(), 1u);
  // Another scene keeps programs of its own.
  SceneGL other;
  RenderObjectGL third;
  third.SetParent(&other);
  uint32_t separate = third.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
  EXPECT_NE(separate, 0u);
  EXPECT_NE(separate, program);
}

TEST_F(ShaderCacheTest, CompanionWithoutSceneGetsNoProgram) {
  RenderObjectGL orphan;
  EXPECT_EQ(orphan.GetProgram("Plain.vertexshader", "Plain.fragmentshader"), 0u);
  EXPECT_EQ(DebugOutput(), "Must set parent before loading shaders.\n");
}

TEST_F(ShaderCacheTest, ProgramsGoWithTheirCache) {
  uint32_t program;
  {
    ShaderCache cache;
    program = cache.GetProgram("Plain.vertexshader", "Plain.fragmentshader");
    ASSERT_TRUE(glIsProgram(program));
  }
  EXPECT_FALSE(glIsProgram(program));
}

}  // namespace
