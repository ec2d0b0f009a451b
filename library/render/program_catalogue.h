// Which shader programs the drawing companions ask for, and the uniforms the
// mip-mapped surface companion looks up in them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RenderObjectGL;

struct ProgramPair {
  std::string vertexFile;
  std::string fragmentFile;
};

// The pair of files of a program's base name ("Color1" gives
// "Color1.vertexshader" and "Color1.fragmentshader").
ProgramPair ProgramFiles(const std::string& baseName);

// The model companion and its descendants: the eight programs, in the order
// they are asked for (the four "Flat" forms first).
const std::vector<ProgramPair>& ModelPrograms();

// The mip-mapped surface companion's programs.
enum class SurfaceProgram {
  kStandard,
  kSlope,
  kColor1,
  kColorByNormal,
  kColorByElevation,
  kCutFill
};
constexpr int kSurfaceProgramCount = 6;

// The five shadings in their "Flat" form when `flat` (bit 0 of the model
// object's shade mode), plain otherwise, then cut-and-fill; indexed by
// SurfaceProgram.
std::vector<ProgramPair> MipMappedPrograms(bool flat);

constexpr int kSlopeUniformCount = 19;
constexpr int kCutFillUniformCount = 7;
extern const std::array<const char*, kSlopeUniformCount> kSlopeShadingUniforms;
extern const std::array<const char*, kCutFillUniformCount> kCutFillUniforms;

// The mip-mapped companion's programs and the uniform locations it uses;
// loaded again when the flat bit changes.
class MipMappedProgramSet {
 public:
  // Asks the companion's scene for the six programs when none are loaded
  // yet or they are of the other form. True when every program was had.
  bool Update(RenderObjectGL& companion, bool flat);

  bool IsLoaded() const { return loaded_; }
  bool IsFlat() const { return flat_; }
  uint32_t Program(SurfaceProgram which) const { return programs_[int(which)]; }
  // Locations in the order of the name lists (-1: not in the program).
  const std::array<int32_t, kSlopeUniformCount>& SlopeUniforms() const { return slope_; }
  const std::array<int32_t, kCutFillUniformCount>& CutFillUniforms() const { return cutFill_; }

 private:
  bool loaded_ = false;
  bool flat_ = false;
  std::array<uint32_t, kSurfaceProgramCount> programs_{};
  std::array<int32_t, kSlopeUniformCount> slope_{};
  std::array<int32_t, kCutFillUniformCount> cutFill_{};
};
