// Polylines from a surface's loose edges (contour results), and their
// GeoJSON form.
#pragma once

#include <cstdio>
#include <vector>

#include "tin/geometry_constants.h"

class ZnTIN;

namespace zntin {

struct Polyline {
  std::vector<ZnPoint3> points;  // a closed one repeats its first point at the end
  double elevation = 0;
};

// Chains the edges of `lines` into polylines: open chains from their ends,
// then the closed loops. At a point where more than two edges meet a chain
// ends and others start. Chains of one repeated location are dropped.
std::vector<Polyline> ChainEdges(ZnTIN& lines, double elevation);

// A FeatureCollection of LineString features with an "elevation" property;
// coordinates with z, numbers in shortest round-trip form.
bool WriteGeoJson(std::FILE* file, const std::vector<Polyline>& polylines);

}  // namespace zntin
