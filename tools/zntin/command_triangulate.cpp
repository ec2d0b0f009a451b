/*
 * Builds a surface from a file of points, with optional breaklines from --breaklines. The
 * --tolerance value (default 1e-6, must be above 0) is used both to read the points and to create
 * the new surface. Solid model inputs are refused. The surface is written even when some
 * breaklines fail to go in, but the command then returns kFailed.
 */
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "line_files.h"
#include "surface_input.h"
#include "surface_output.h"

namespace zntin {

int RunTriangulate(const CommandLine& line) {
  const std::string& input = line.files[0];
  // The breakline file joins the input list handed to OutputFile, alongside the points file.
  std::vector<std::string> inputs{input};
  std::optional<std::string> breaklinePath = line.Value("breaklines");
  if (breaklinePath) inputs.push_back(*breaklinePath);
  double tolerance = line.Number("tolerance").value_or(1e-6);
  if (tolerance <= 0) Fail(kUsageError, "zntin: --tolerance must be above 0");
  InputFormat format = DetectFileFormat(input);
  if (breaklinePath) RequireInputFile(*breaklinePath);
  OutputFile output(line.files[1], inputs);
  CheckSurfaceOutput(output, line);
  if (IsSolidFormat(format))
    Fail(kUsageError, "zntin: " + input + ": is a solid model (" + FormatName(format) + "), not points");

  ReadOptions options;
  options.tolerance = tolerance;
  std::vector<ZnPoint3> points = ReadInputPoints(input, format, options);
  std::vector<Segment> breaklines;
  if (breaklinePath) breaklines = ReadBreaklines(*breaklinePath);

  std::unique_ptr<ZnTIN> surface = NewSurface(tolerance);
  // --keep-frame is passed as a flag, and outcome.failedBreaklines counts the breaklines that were
  // not inserted.
  TriangulationOutcome outcome = TriangulatePoints(*surface, points, breaklines, line.Has("keep-frame"));
  WriteSurface(output, *surface, line);
  if (!line.quiet)
    std::printf("%s: %d points, %d edges, %d triangles\n", output.path().c_str(), surface->CountPoints(),
                surface->CountEdges(), surface->CountTriangles());
  if (outcome.failedBreaklines) {
    std::fprintf(stderr, "zntin: %d breakline(s) could not be inserted; %s was written without them\n",
                 outcome.failedBreaklines, output.path().c_str());
    return kFailed;
  }
  return kDone;
}

}  // namespace zntin
