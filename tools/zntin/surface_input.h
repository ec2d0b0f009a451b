// Surfaces and solids from any input zntin reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input_format.h"
#include "line_files.h"
#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace zntin {

struct ReadOptions {
  double tolerance = 1e-6;  // point merging of surfaces built here
  int gridMethod = 1;       // interpolation method of grid imports
};

// A new surface whose progress goes to the progress bar.
std::unique_ptr<ZnTIN> NewSurface(double tolerance = 1e-6);

// The surface an input describes: native files and imports as loaded,
// point lists triangulated. Failure(kUsageError) for unreadable input and
// solids, Failure(kFailed) when a point list has nothing to triangulate.
std::unique_ptr<ZnTIN> LoadSurface(const std::string& path, InputFormat format, const ReadOptions& options);

// The points of any surface input (a point list's lines, a surface's
// vertices).
std::vector<ZnPoint3> ReadInputPoints(const std::string& path, InputFormat format, const ReadOptions& options);

struct TriangulationOutcome {
  int failedBreaklines = 0;
  int crossingBreaklines = 0;
};

// Adds the points and the breaklines (as hard edges) to `surface` and
// triangulates it. Failure(kFailed) when there are no points or they span
// no area.
TriangulationOutcome TriangulatePoints(ZnTIN& surface, const std::vector<ZnPoint3>& points,
                                       const std::vector<Segment>& breaklines, bool keepFrame);

// A solid model from a model file or STL.
std::unique_ptr<ZnModel> LoadSolid(const std::string& path, InputFormat format);

// The offset of the first record of a model file (a tag byte, a length
// byte, the payload) that runs past the file's end; -1 when all are whole.
long long FirstCutRecord(const std::string& bytes);

}  // namespace zntin
