/*
 * Reduces a surface's triangles within the given --max-error, which must be present and above 0.
 * It then writes the surface and, unless quiet, prints the triangle counts before and after.
 */
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "progress.h"
#include "surface_input.h"
#include "surface_output.h"

namespace zntin {

int RunSimplify(const CommandLine& line) {
  const std::string& input = line.files[0];
  std::optional<double> maxError = line.Number("max-error");
  if (!maxError) Fail(kUsageError, "zntin: simplify wants --max-error E");
  if (*maxError <= 0) Fail(kUsageError, "zntin: --max-error must be above 0");
  InputFormat format = DetectFileFormat(input);
  OutputFile output(line.files[1], {input});
  CheckSurfaceOutput(output, line);
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});
  // Counted before Simplify changes the surface, for the summary line.
  int before = surface->CountTriangles();
  Progress::Begin("Simplifying");
  // The library's closing report would go to a message box; the summary
  // below says the same.
  surface->SetQuiet(true);
  surface->Simplify(*maxError);
  // Quiet mode is turned off again once Simplify returns.
  surface->SetQuiet(false);
  Progress::End();
  WriteSurface(output, *surface, line);
  if (!line.quiet)
    std::printf("%s: %d triangles reduced to %d\n", output.path().c_str(), before, surface->CountTriangles());
  return kDone;
}

}  // namespace zntin
