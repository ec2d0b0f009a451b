#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "progress.h"
#include "surface_input.h"
#include "surface_output.h"
#include "validation.h"

namespace zntin {

int RunRepair(const CommandLine& line) {
  const std::string& input = line.files[0];
  InputFormat format = DetectFileFormat(input);
  OutputFile output(line.files[1], {input});
  CheckSurfaceOutput(output, line);
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});
  std::size_t before = ValidateForReport(*surface).defects.size();

  Progress::Begin("Repairing");
  // Fans, small and flat triangles and overlaps first; then what is left
  // loose; a surface whose triangles still disagree with its outline is
  // triangulated again from its points and breaklines.
  surface->CheckRepairTinyHeightTriangles(5.0);
  surface->RemoveDisconnectedEdges();
  surface->RemoveIsolatedPoints();
  if (surface->CountTriangles() > 0 && !surface->PassesStructureChecks()) surface->Rebuild();
  surface->Compact();
  Progress::End();

  Verdict after = ValidateForReport(*surface);
  WriteSurface(output, *surface, line);
  if (!line.quiet)
    std::printf("%s: %zu defect(s) before, %zu after; %d points, %d edges, %d triangles\n", output.path().c_str(),
                before, after.defects.size(), surface->CountPoints(), surface->CountEdges(),
                surface->CountTriangles());
  if (!after.defects.empty()) {
    std::fflush(stdout);
    for (const std::string& defect : after.defects)
      std::fprintf(stderr, "zntin: %s: still: %s\n", output.path().c_str(), defect.c_str());
    return kFailed;
  }
  return kDone;
}

}  // namespace zntin
