/*
 * Implements the contour command. Option and output-extension errors are caught before the surface
 * is loaded. It then finds the elevation range of the triangles' vertices, picks the levels and
 * contours each level separately. The resulting edges are chained into polylines flattened to
 * their level and written as GeoJSON; the output is committed only after a successful write.
 */
#include <cmath>
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "polylines.h"
#include "progress.h"
#include "surface_input.h"
#include "tin/tin_utilities.h"

namespace zntin {

namespace {

// The levels base + k x D inside [low, high], computed exactly so (the
// library rounds its own interval argument, so each level is asked for
// alone).
std::vector<double> SeriesLevels(double base, double interval, double low, double high) {
  // With base 0, interval 2.5 and range [3.1, 9.9], first = ceil(1.24) = 2 and last = floor(3.96)
  // = 3, so the levels are 5 and 7.5.
  double first = std::ceil((low - base) / interval), last = std::floor((high - base) / interval);
  // Written as a negated test so that a NaN difference is refused as well.
  if (!(last - first < 1e6)) Fail(kUsageError, "zntin: --interval " + std::to_string(interval) + " gives too many levels");
  std::vector<double> levels;
  for (double k = first; k <= last; ++k) {
    double level = base + k * interval;
    // Rechecks the computed level so rounding in base + k x interval cannot place one just outside
    // the range.
    if (level >= low && level <= high) levels.push_back(level);
  }
  return levels;
}

}  // namespace

int RunContour(const CommandLine& line) {
  const std::string& input = line.files[0];
  std::optional<double> interval = line.Number("interval"), level = line.Number("level"), base = line.Number("base");
  // Equal has_value means both or neither were given, and either case is refused.
  if (interval.has_value() == level.has_value())
    Fail(kUsageError, "zntin: contour wants either --interval D or --level Z");
  if (base && !interval) Fail(kUsageError, "zntin: --base goes with --interval");
  if (interval && *interval <= 0) Fail(kUsageError, "zntin: --interval must be above 0");
  InputFormat format = DetectFileFormat(input);
  OutputFile output(line.files[1], {input});
  if (output.Extension() != "geojson")
    Fail(kUsageError, "zntin: " + output.path() + ": contour lines are written as .geojson");
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});

  bool any = false;
  double low = 0, high = 0;
  // Ids are walked from Next(0) until Next returns 0. Only vertices of triangles count, so points
  // outside any triangle do not widen the range.
  for (int id = surface->Shapes().Next(0); id; id = surface->Shapes().Next(id)) {
    int32_t v[3];
    if (!surface->GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    for (int32_t p : v) {
      double z = surface->GetPoint(p)->z;
      low = any ? std::min(low, z) : z;
      high = any ? std::max(high, z) : z;
      any = true;
    }
  }
  std::vector<double> levels;
  if (level) {
    levels.push_back(*level);
  } else if (any) {
    levels = SeriesLevels(base.value_or(0), *interval, low, high);
  }
  std::vector<Polyline> polylines;
  TinUtilities utilities(surface.get());
  Progress::Begin("Contouring", levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::unique_ptr<ZnTIN> lines = utilities.SimpleContour(0, levels[i], 1);
    if (lines) {
      for (Polyline& polyline : ChainEdges(*lines, levels[i])) {
        // Each point's z is overwritten with the exact level, whatever the contouring returned.
        for (ZnPoint3& p : polyline.points) p.z = levels[i];
        polylines.push_back(std::move(polyline));
      }
    }
    Progress::Update(i + 1);
  }
  Progress::End();
  if (!WriteGeoJson(output.Stream(), polylines))
    Fail(kFailed, "zntin: " + output.path() + ": writing failed (disk full?); nothing written");
  output.Commit();
  if (!line.quiet)
    std::printf("%s: %zu contour line(s) at %zu level(s)\n", output.path().c_str(), polylines.size(), levels.size());
  return kDone;
}

}  // namespace zntin
