/*
 * Reports a surface's counts, point extent, areas, mean elevation and validation defects, either
 * as one JSON object or as aligned text lines. Both forms return kDone even when defects are
 * found.
 */
#include <cstdio>
#include <limits>

#include "commands.h"
#include "failure.h"
#include "json_text.h"
#include "number_text.h"
#include "surface_input.h"
#include "validation.h"

namespace zntin {

namespace {

// empty stays true until a point is seen; min and max mean nothing while it is true.
struct Extent {
  bool empty = true;
  ZnPoint3 min{0, 0, 0}, max{0, 0, 0};
};

// The first point seeds both corners, and every point then widens them one axis at a time. An x
// minimum and a z minimum may come from different points.
Extent PointExtent(ZnTIN& surface) {
  Extent extent;
  for (int id = surface.Points().Next(0); id; id = surface.Points().Next(id)) {
    const ZnPoint* p = surface.GetPoint(id);
    if (extent.empty) {
      extent.min = extent.max = p->Location();
      extent.empty = false;
    }
    extent.min = {std::min(extent.min.x, p->x), std::min(extent.min.y, p->y), std::min(extent.min.z, p->z)};
    extent.max = {std::max(extent.max.x, p->x), std::max(extent.max.y, p->y), std::max(extent.max.z, p->z)};
  }
  return extent;
}

// Three numbers joined by the separator, ", " inside JSON arrays and " " in the text output.
std::string Triple(const ZnPoint3& p, const char* separator) {
  return NumberText(p.x) + separator + NumberText(p.y) + separator + NumberText(p.z);
}

}  // namespace

int RunInfo(const CommandLine& line) {
  const std::string& input = line.files[0];
  InputFormat format = DetectFileFormat(input);
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});
  ZnSurfaceStatistics statistics;
  surface->SurfaceStatistics(&statistics);
  Extent extent = PointExtent(*surface);
  Verdict verdict = ValidateForReport(*surface);

  if (line.Has("json")) {
    // The object is built by hand; every string goes through JsonString and every number through
    // NumberText.
    std::string json = "{";
    json += "\"file\": " + JsonString(input) + ", ";
    json += "\"format\": " + JsonString(FormatName(format)) + ", ";
    json += "\"points\": " + std::to_string(surface->CountPoints()) + ", ";
    json += "\"edges\": " + std::to_string(surface->CountEdges()) + ", ";
    json += "\"triangles\": " + std::to_string(surface->CountTriangles()) + ", ";
    // A surface with no points gives "extent": null rather than a box of zeros.
    if (extent.empty)
      json += "\"extent\": null, ";
    else
      json += "\"extent\": {\"min\": [" + Triple(extent.min, ", ") + "], \"max\": [" + Triple(extent.max, ", ") +
              "]}, ";
    json += "\"plan_area\": " + NumberText(statistics.planArea) + ", ";
    json += "\"surface_area\": " + NumberText(statistics.surfaceArea) + ", ";
    json += "\"mean_elevation\": " + NumberText(statistics.meanElevation) + ", ";
    // The "valid" field is true exactly when the defect list is empty, so it cannot disagree with
    // the "defects" array that follows.
    json += std::string("\"valid\": ") + (verdict.defects.empty() ? "true" : "false");
    json += ", \"defects\": [";
    for (std::size_t i = 0; i < verdict.defects.size(); ++i)
      json += (i ? ", " : "") + JsonString(verdict.defects[i]);
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return kDone;
  }
  std::printf("file            %s (%s)\n", input.c_str(), FormatName(format));
  std::printf("points          %d\n", surface->CountPoints());
  std::printf("edges           %d\n", surface->CountEdges());
  std::printf("triangles       %d\n", surface->CountTriangles());
  // With no points the extent lines are left out instead of printing zeros.
  if (!extent.empty) {
    std::printf("extent min      %s\n", Triple(extent.min, " ").c_str());
    std::printf("extent max      %s\n", Triple(extent.max, " ").c_str());
  }
  std::printf("plan area       %s\n", NumberText(statistics.planArea).c_str());
  std::printf("surface area    %s\n", NumberText(statistics.surfaceArea).c_str());
  std::printf("mean elevation  %s\n", NumberText(statistics.meanElevation).c_str());
  std::printf("valid           %s\n", verdict.defects.empty() ? "yes" : "no");
  for (const std::string& defect : verdict.defects) std::printf("defect          %s\n", defect.c_str());
  return kDone;
}

}  // namespace zntin
