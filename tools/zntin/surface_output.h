// Writing surfaces and solids to the output formats that fit them.
#pragma once

#include "command_line.h"
#include "output_file.h"
#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace zntin {

// .tin (--format text|binary|compact), .flt, .obj, .stl. Commits the
// output; Failure(kUsageError) for an extension that does not fit a
// surface.
void WriteSurface(OutputFile& output, ZnTIN& surface, const CommandLine& line);

// .stl, .mdl, .obj. Commits the output.
void WriteSolid(OutputFile& output, ZnModel& model);

// Refuses (Failure, status 2), before any work is done, an output whose
// extension WriteSurface does not take, and a --format that does not fit.
void CheckSurfaceOutput(const OutputFile& output, const CommandLine& line);

}  // namespace zntin
