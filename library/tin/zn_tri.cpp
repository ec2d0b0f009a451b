/*
 * Edge-reference handling for triangles: references read as values, one reference swapped at a
 * time, marks copied.
 */
#include "tin/zn_tri.h"

#include <cstdlib>

#include "tin/zn_basic_model.h"
#include "tin/zn_uni_edge.h"

double ZnTri::GetValue(int index) const {
  if (index >= 0 && index < 3) return edges[index];
  return 0.0;
}

void ZnTri::ReplaceEdge(ZnBasicModel* model, int32_t oldAbsId, int32_t newSignedRef) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(edges[i]) != oldAbsId) continue;
    edges[i] = newSignedRef;
    // Only the first two references have a cache slot; a null model leaves that slot null.
    if (i < 2)
      cachedEdges[i] = model ? static_cast<ZnUniEdge*>(model->GetEdge(std::abs(newSignedRef)))
                             : nullptr;
    // Only the first matching reference changes.
    return;
  }
}

void ZnTri::CopyMarks(const ZnTri& other) {
  outputMark = other.outputMark;
  colour = other.colour;
  category = other.category;
}
