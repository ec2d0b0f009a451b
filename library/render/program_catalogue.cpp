/*
 * Names the shader file pairs that companions request and holds the mip-mapped companion's program
 * handles and uniform locations. MipMappedPrograms gives the pairs in SurfaceProgram order.
 * MipMappedProgramSet::Update asks the companion for each program, then looks up
 * kSlopeShadingUniforms in the slope program and kCutFillUniforms in the cut-and-fill program. The
 * order of each name list is therefore the order of its location array.
 */
#include "render/program_catalogue.h"

#include <GL/glew.h>

#include "render/render_object_gl.h"

const std::array<const char*, kSlopeUniformCount> kSlopeShadingUniforms = {
    "MVP",
    "MV",
    "Alpha",
    "Ambient",
    "Diffuse",
    "Specular",
    "LightPosition_worldspace",
    "UVScaleXFlat",
    "UVScaleYFlat",
    "UVScaleXHill",
    "UVScaleYHill",
    "UVScaleXCliff",
    "UVScaleYCliff",
    "VertExag",
    "myFlatSampler",
    "myHillSampler",
    "myCliffSampler",
    "MaxFlat",
    "MaxHill"};

const std::array<const char*, kCutFillUniformCount> kCutFillUniforms = {
    "MVP", "MV", "Alpha", "Ambient", "Diffuse", "Specular", "LightPosition_worldspace"};

ProgramPair ProgramFiles(const std::string& baseName) {
  return {baseName + ".vertexshader", baseName + ".fragmentshader"};
}

const std::vector<ProgramPair>& ModelPrograms() {
  // Built once on the first call, so the returned reference stays valid for the rest of the run.
  static const std::vector<ProgramPair> programs = {
      ProgramFiles("StandardShadingFlat"), ProgramFiles("Color1Flat"),
      ProgramFiles("ColorByNormalFlat"),   ProgramFiles("ColorByElevationFlat"),
      ProgramFiles("StandardShading"),     ProgramFiles("Color1"),
      ProgramFiles("ColorByNormal"),       ProgramFiles("ColorByElevation")};
  return programs;
}

std::vector<ProgramPair> MipMappedPrograms(bool flat) {
  const char* form = flat ? "Flat" : "";
  std::vector<ProgramPair> programs;
  for (const char* shading :
       {"StandardShading", "SlopeShading", "Color1", "ColorByNormal", "ColorByElevation"})
    programs.push_back(ProgramFiles(std::string(shading) + form));
  // Cut-and-fill has no Flat form and comes last to match SurfaceProgram::kCutFill. With flat true
  // the list is StandardShadingFlat, SlopeShadingFlat, Color1Flat, ColorByNormalFlat,
  // ColorByElevationFlat, CutFillShading.
  programs.push_back(ProgramFiles("CutFillShading"));
  return programs;
}

bool MipMappedProgramSet::Update(RenderObjectGL& companion, bool flat) {
  if (loaded_ && flat_ == flat) return true;
  std::vector<ProgramPair> pairs = MipMappedPrograms(flat);
  bool all = true;
  for (int i = 0; i < kSurfaceProgramCount; ++i) {
    programs_[i] = companion.GetProgram(pairs[i].vertexFile.c_str(), pairs[i].fragmentFile.c_str());
    // Every program is still requested after one fails, so the handles of the others are set.
    all = all && programs_[i];
  }
  uint32_t slope = programs_[int(SurfaceProgram::kSlope)];
  uint32_t cutFill = programs_[int(SurfaceProgram::kCutFill)];
  for (int i = 0; i < kSlopeUniformCount; ++i)
    slope_[i] = slope ? glGetUniformLocation(slope, kSlopeShadingUniforms[i]) : -1;
  for (int i = 0; i < kCutFillUniformCount; ++i)
    cutFill_[i] = cutFill ? glGetUniformLocation(cutFill, kCutFillUniforms[i]) : -1;
  // A failed set is asked for again next time.
  loaded_ = all;
  flat_ = flat;
  return all;
}
