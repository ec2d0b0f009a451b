// Where the shader files are looked for and how their text reaches the
// compiler.
#include "render/shader_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "render_fixture.h"

namespace {

using render_test::FolderAndTrace;

struct SourceCase {
  const char* name;
  std::string text;
  std::string source;
};

class ShaderSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ShaderSource, EachLineEndsWithOneLineFeed) {
  EXPECT_EQ(ShaderSourceFromText(GetParam().text), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShaderSource,
    ::testing::Values(SourceCase{"Empty", "", ""}, SourceCase{"OneEmptyLine", "\n", "\n"},
                      SourceCase{"UnterminatedLast", "a\nb", "a\nb\n"},
                      SourceCase{"WindowsLineEnds", "a\r\nb\r\n", "a\nb\n"},
                      // Only a carriage return before a line feed is a line end.
                      SourceCase{"LoneCarriageReturns", "a\rb\r", "a\rb\r\n"},
                      SourceCase{"BlankLinesKept", "a\n\n\nb\n", "a\n\n\nb\n"},
                      SourceCase{"NulBytesKept", std::string("a\0b\n", 4),
                                 std::string("a\0b\n", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

class ShaderFolderTest : public FolderAndTrace {};

// No installer has written "exedir$": the executable's own folder serves.
TEST_F(ShaderFolderTest, WithoutTheVariableTheExecutablesFolderIsUsed) {
  std::string executable = platform::GetModuleFileName();
  std::string folder = executable.substr(0, executable.rfind('/') + 1);
  EXPECT_EQ(ShaderFolder(), folder + "3dview\\shaders\\");
  EXPECT_EQ(ShaderFilePath("Color1.vertexshader"), folder + "3dview\\shaders\\Color1.vertexshader");
}

TEST_F(ShaderFolderTest, TheVariableNamesTheFolderWithOrWithoutAFinalSeparator) {
  render_test::WriteFile(folder_ + "/morwick.ini", "[Morwick/lisp]\nexedir$=/opt/morwick/bin/\n");
  EXPECT_EQ(ShaderFolder(), "/opt/morwick/bin/3dview\\shaders\\");
  render_test::WriteFile(folder_ + "/morwick.ini", "[Morwick/lisp]\nexedir$=C:\\Morwick\\bin\n");
  EXPECT_EQ(ShaderFolder(), "C:\\Morwick\\bin\\3dview\\shaders\\");
}

// The path keeps Windows separators; the platform's file calls take them
// as folder separators.
TEST_F(ShaderFolderTest, FilesAreReadThroughTheBackslashPath) {
  render_test::WriteFile(folder_ + "/morwick.ini", "[Morwick/lisp]\nexedir$=" + folder_ + "\n");
  render_test::WriteFile(folder_ + "/3dview/shaders/A.vertexshader", "line one\r\nline two");
  std::string source = "left over";
  ASSERT_TRUE(ReadShaderFile(ShaderFilePath("A.vertexshader"), &source));
  EXPECT_EQ(source, "line one\nline two\n");
  EXPECT_FALSE(ReadShaderFile(ShaderFilePath("B.vertexshader"), &source));
  EXPECT_EQ(source, "");
}

}  // namespace
