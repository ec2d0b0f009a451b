/*
 * Joins a surface's edges into polylines and writes them as GeoJSON. ChainEdges walks from point
 * to point and marks each edge it crosses, so no edge joins two polylines. The first pass starts
 * only at points where the edge count is not two, which are ends and junctions. The second pass
 * takes the edges left over. WriteGeoJson builds the text in memory and writes it out whenever it
 * passes 1 MiB.
 */
#include "polylines.h"

#include <string>

#include "number_text.h"
#include "tin/zn_tin.h"

namespace zntin {

std::vector<Polyline> ChainEdges(ZnTIN& lines, double elevation) {
  std::vector<Polyline> result;
  const int edgeSlots = lines.Edges().GetCount();
  // The extra slot lets an edge id equal to the slot count be indexed.
  std::vector<bool> used(std::size_t(edgeSlots) + 1, false);
  // Counts only the connections of a point that still resolve to an edge.
  auto degree = [&](int32_t point) {
    const ZnPoint* p = lines.GetPoint(point);
    int count = 0;
    for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot))
      if (lines.GetEdge(p->connect.Get(slot))) ++count;
    return count;
  };
  // Follows unused edges from `start` for as long as the way is unique.
  auto walk = [&](int32_t start, int32_t firstEdge) {
    Polyline line;
    line.elevation = elevation;
    line.points.push_back(lines.GetPoint(start)->Location());
    int32_t at = start, edgeId = firstEdge;
    while (edgeId) {
      used[std::size_t(edgeId)] = true;
      const ZnBasicEdge* edge = lines.GetEdge(edgeId);
      at = edge->first == at ? edge->second : edge->first;
      line.points.push_back(lines.GetPoint(at)->Location());
      // Stops when a loop closes, or at an end or a junction, where the chain is cut so that each
      // branch becomes its own polyline.
      if (at == start || degree(at) != 2) break;
      edgeId = 0;
      const ZnPoint* p = lines.GetPoint(at);
      for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
        int32_t next = p->connect.Get(slot);
        if (lines.GetEdge(next) && !used[std::size_t(next)]) {
          edgeId = next;
          break;
        }
      }
    }
    // A chain whose points all share the start's x and y is dropped, for example one edge between
    // two points at the same location.
    bool extent = false;
    for (const ZnPoint3& q : line.points)
      extent = extent || q.x != line.points[0].x || q.y != line.points[0].y;
    if (extent) result.push_back(std::move(line));
  };
  auto startFrom = [&](bool endsOnly) {
    for (int id = lines.Points().Next(0); id; id = lines.Points().Next(id)) {
      if (endsOnly && degree(id) == 2) continue;
      const ZnPoint* p = lines.GetPoint(id);
      for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
        int32_t edgeId = p->connect.Get(slot);
        const ZnBasicEdge* edge = lines.GetEdge(edgeId);
        // Used edges, edges that join a point to itself and edges with a missing end point start
        // no chain.
        if (!edge || used[std::size_t(edgeId)] || edge->first == edge->second) continue;
        if (!lines.GetPoint(edge->first) || !lines.GetPoint(edge->second)) continue;
        walk(id, edgeId);
      }
    }
  };
  startFrom(true);   // open chains, from an end
  startFrom(false);  // what is left is loops
  return result;
}

bool WriteGeoJson(std::FILE* file, const std::vector<Polyline>& polylines) {
  std::string text = "{\"type\": \"FeatureCollection\", \"features\": [";
  bool ok = true;
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    const Polyline& line = polylines[i];
    text += i ? ",\n" : "\n";
    text += "{\"type\": \"Feature\", \"properties\": {\"elevation\": ";
    AppendNumber(text, line.elevation);
    text += "}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [";
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      text += k ? ", [" : "[";
      AppendNumber(text, line.points[k].x);
      text += ", ";
      AppendNumber(text, line.points[k].y);
      text += ", ";
      AppendNumber(text, line.points[k].z);
      text += "]";
    }
    text += "]}}";
    // Writing every 1 MiB bounds memory; the && ok keeps any earlier write failure in the result.
    if (text.size() > (1 << 20)) {
      ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
      text.clear();
    }
  }
  text += "\n]}\n";
  ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
  return ok;
}

}  // namespace zntin
