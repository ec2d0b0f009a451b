// The fault file: the selected edges as pairs of lines, which a load reads
// back as a segment list.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tin/tin_file_format.h"
#include "tin/zn_tin.h"

using namespace tinfile;

namespace {
// A point whose z is the kNoElevation value has no height.
bool HasNoElevation(const ZnPoint* p) { return p->z == kNoElevation; }
}  // namespace

// Sets exported[id] to 1 for each edge chosen for the fault file. An edge is chosen when
// everything is set, when an adjacent triangle has category 1 or 0 and the matching keep flag is
// 1, or when keepCategoryPoints is 1 and the end categories sum to 1. Edges without triangles
// count only with everything, and an end without elevation excludes the edge.
void ZnTIN::SelectSavedEdges(std::vector<uint8_t>& exported, int keepCategory1, int keepCategory0,
                             int keepCategoryPoints, int everything) {
  exported.assign(std::size_t(edges_.GetCount()) + 1, 0);
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    const ZnUniEdge* edge = GetUniEdge(id);
    if (!edge) continue;
    const ZnPoint* a = GetPoint(edge->first);
    const ZnPoint* b = GetPoint(edge->second);
    if (!a || !b || (!edge->HasTriangle() && !everything)) continue;
    bool selected = everything != 0;
    for (int32_t side : {edge->negative, edge->positive}) {
      const ZnTri* t = GetTriangle(std::abs(side));
      if (!side || !t) continue;
      if ((t->category == 1 && keepCategory1 == 1) || (t->category == 0 && keepCategory0 == 1)) selected = true;
    }
    if (keepCategoryPoints == 1 && a->category + b->category == 1) selected = true;
    if (selected && !HasNoElevation(a) && !HasNoElevation(b)) exported[std::size_t(id)] = 1;
  }
}

int ZnTIN::WriteFaultFile(std::FILE* file, int keepCategory1, int keepCategory0, int keepCategoryPoints,
                          int everything) {
  std::vector<uint8_t> exported;
  SelectSavedEdges(exported, keepCategory1, keepCategory0, keepCategoryPoints, everything);
  // Writes the header, then two lines per exported edge: an S line with the lower end tagged tin,
  // and a line for the higher end. Writing stops at the first failure, and the result is 1 only if
  // every write succeeded.
  bool ok = std::fputs(kFaultHeader, file) >= 0;
  for (int id = edges_.Next(0); id && ok; id = edges_.Next(id)) {
    if (!exported[std::size_t(id)]) continue;
    const ZnUniEdge* edge = GetUniEdge(id);
    const ZnPoint* lower = GetPoint(edge->Lower());
    const ZnPoint* higher = GetPoint(edge->Higher());
    ok = std::fprintf(file, "S%.6f %.6f %.6f tin\n", lower->x, lower->y, lower->z) > 0 &&
         std::fprintf(file, " %.6f %.6f %.6f\n", higher->x, higher->y, higher->z) > 0;
  }
  return ok ? 1 : 0;
}
