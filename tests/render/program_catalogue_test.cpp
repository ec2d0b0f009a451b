// The shader programs installed beside the executable: each one the
// companions ask for compiles and links on this machine's OpenGL and has the
// uniforms its callers set.
#include "render/program_catalogue.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "render/render_object_gl.h"
#include "render/shader_files.h"
#include "render_fixture.h"

namespace {

using render_test::RealGl;

// Every program takes these (SetViewUniforms sets them).
const std::vector<std::string> kViewUniforms = {
    "MVP", "MV", "Alpha", "Ambient", "Diffuse", "Specular", "LightPosition_worldspace"};

class InstalledPrograms : public RealGl {};

// Loads the 8 model programs plus the flat and non-flat mip-mapped lists, repeats included,
// through one SceneGL; the final count of 11 shows that a pair asked for twice is loaded only
// once.
TEST_F(InstalledPrograms, EveryProgramCompilesAndLinksCleanlyWithItsUniforms) {
  std::vector<ProgramPair> all = ModelPrograms();
  for (bool flat : {true, false})
    for (const ProgramPair& pair : MipMappedPrograms(flat)) all.push_back(pair);
  SceneGL scene;
  std::set<std::string> seen;
  for (const ProgramPair& pair : all) {
    SCOPED_TRACE(pair.vertexFile);
    // Cleared on each pass so that DebugOutput holds only the messages for this pair.
    ClearDebugOutput();
    uint32_t program = scene.GetProgram(pair.vertexFile.c_str(), pair.fragmentFile.c_str());
    ASSERT_NE(program, 0u) << DebugOutput();
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Only the first time a vertex file appears is its output checked, since a repeat served from
    // the scene need not print the progress lines again.
    if (seen.insert(pair.vertexFile).second) {
      // No compiler or linker remark: only the three progress lines.
      EXPECT_EQ(DebugOutput(), "Compiling shader : " + pair.vertexFile + "\nCompiling shader : " +
                                   pair.fragmentFile + "\nLinking program\n");
    }
    for (const std::string& name : kViewUniforms)
      EXPECT_NE(glGetUniformLocation(program, name.c_str()), -1) << name;
    // base is the file name up to its first dot, and rfind(..., 0) == 0 tests for a prefix, so the
    // Flat forms get the same uniform checks.
    std::string base = pair.vertexFile.substr(0, pair.vertexFile.find('.'));
    if (base.rfind("Color1", 0) == 0) EXPECT_NE(glGetUniformLocation(program, "Color"), -1);
    if (base.rfind("ColorByElevation", 0) == 0) {
      EXPECT_NE(glGetUniformLocation(program, "ElevationMin"), -1);
      EXPECT_NE(glGetUniformLocation(program, "ElevationMax"), -1);
    }
  }
  // 8 model programs, then the mip-mapped ones not among them: slope
  // shading in both forms and cut-and-fill.
  EXPECT_EQ(scene.Programs().GetCount(), 11u);
}

// Order matters to callers that index this list: the four flat forms come first, then the same
// four in plain form.
TEST_F(InstalledPrograms, ModelCompanionAsksForTheEightProgramsFlatFormsFirst) {
  std::vector<std::string> names;
  for (const ProgramPair& pair : ModelPrograms())
    names.push_back(pair.vertexFile + "/" + pair.fragmentFile);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "StandardShadingFlat.vertexshader/StandardShadingFlat.fragmentshader",
                       "Color1Flat.vertexshader/Color1Flat.fragmentshader",
                       "ColorByNormalFlat.vertexshader/ColorByNormalFlat.fragmentshader",
                       "ColorByElevationFlat.vertexshader/ColorByElevationFlat.fragmentshader",
                       "StandardShading.vertexshader/StandardShading.fragmentshader",
                       "Color1.vertexshader/Color1.fragmentshader",
                       "ColorByNormal.vertexshader/ColorByNormal.fragmentshader",
                       "ColorByElevation.vertexshader/ColorByElevation.fragmentshader"}));
}

// Update loads through the companion's parent scene. The flat form loads 6 programs, the same form
// again loads nothing, and switching to plain adds five new shadings (6 + 5 = 11) while
// cut-and-fill stays shared.
TEST_F(InstalledPrograms, MipMappedSetLooksUpEveryListedUniformAndReloadsWhenFlatChanges) {
  SceneGL scene;
  RenderObjectGL companion;
  // Without a parent there is no scene to load into; see the last test.
  companion.SetParent(&scene);
  MipMappedProgramSet set;
  ASSERT_TRUE(set.Update(companion, true));
  EXPECT_TRUE(set.IsFlat());
  // Uniform locations are index-aligned with the name arrays, so a failure prints the missing
  // uniform's name.
  for (int i = 0; i < kSlopeUniformCount; ++i)
    EXPECT_NE(set.SlopeUniforms()[std::size_t(i)], -1) << kSlopeShadingUniforms[std::size_t(i)];
  for (int i = 0; i < kCutFillUniformCount; ++i)
    EXPECT_NE(set.CutFillUniforms()[std::size_t(i)], -1) << kCutFillUniforms[std::size_t(i)];
  uint32_t flatSlope = set.Program(SurfaceProgram::kSlope);
  uint32_t cutFill = set.Program(SurfaceProgram::kCutFill);
  EXPECT_EQ(scene.Programs().GetCount(), 6u);

  // Same form again: nothing is loaded.
  ASSERT_TRUE(set.Update(companion, true));
  EXPECT_EQ(scene.Programs().GetCount(), 6u);

  // The other form: the five shadings anew, cut-and-fill shared.
  ASSERT_TRUE(set.Update(companion, false));
  EXPECT_FALSE(set.IsFlat());
  EXPECT_NE(set.Program(SurfaceProgram::kSlope), flatSlope);
  EXPECT_EQ(set.Program(SurfaceProgram::kCutFill), cutFill);
  EXPECT_EQ(scene.Programs().GetCount(), 11u);
  for (int i = 0; i < kSlopeUniformCount; ++i)
    EXPECT_NE(set.SlopeUniforms()[std::size_t(i)], -1) << kSlopeShadingUniforms[std::size_t(i)];
  std::vector<std::string> plain;
  for (const ProgramPair& pair : MipMappedPrograms(false)) plain.push_back(pair.vertexFile);
  EXPECT_EQ(plain, (std::vector<std::string>{
                       "StandardShading.vertexshader", "SlopeShading.vertexshader",
                       "Color1.vertexshader", "ColorByNormal.vertexshader",
                       "ColorByElevation.vertexshader", "CutFillShading.vertexshader"}));
}

// With no parent scene, each of the six programs fails and logs the message once, so it is counted
// six times; the set stays unloaded and keeps -1 locations.
TEST_F(InstalledPrograms, CompanionWithoutSceneLoadsNothing) {
  RenderObjectGL orphan;
  MipMappedProgramSet set;
  EXPECT_FALSE(set.Update(orphan, false));
  EXPECT_FALSE(set.IsLoaded());
  EXPECT_EQ(set.SlopeUniforms()[0], -1);
  std::string output = DebugOutput();
  std::size_t count = 0;
  // The search restarts one character after each match, so every occurrence is counted exactly
  // once.
  for (std::size_t at = output.find("Must set parent before loading shaders.\n");
       at != std::string::npos; at = output.find("Must set parent", at + 1))
    ++count;
  EXPECT_EQ(count, 6u);
}

}  // namespace
