/*
 * Side bookkeeping for an edge: which triangle sits on each side, and turning the edge round.
 */
#include "tin/zn_uni_edge.h"

#include <cstdlib>

#include "tin/zn_basic_model.h"
#include "tin/zn_tri.h"

void ZnUniEdge::AddConnect(int32_t t) {
  if (t <= 0) {
    negative = t;
  } else {
    positive = t;
  }
}

void ZnUniEdge::RemoveConnect(int32_t t) {
  int32_t magnitude = std::abs(t);
  if (negative == -magnitude) negative = 0;
  if (positive == magnitude) positive = 0;
}

void ZnUniEdge::ReverseEdge(ZnBasicModel* model) {
  int32_t id = GetId();
  if (model) {
    // The negative-side triangle referred to the edge as -id and now runs along it, so it gets
    // +id; the positive-side one gets -id.
    if (auto* tri = static_cast<ZnTri*>(model->GetShape(-negative))) tri->ReplaceEdge(model, id, id);
    if (auto* tri = static_cast<ZnTri*>(model->GetShape(positive))) tri->ReplaceEdge(model, id, -id);
  }
  int32_t oldNegative = negative;
  // Example: negative -7 and positive 4 become negative -4 and positive 7.
  negative = -positive;
  positive = -oldNegative;
}

void ZnUniEdge::CopyMarks(const ZnUniEdge& other) {
  mark = other.mark;
  mark2 = other.mark2;
  if (other.flags & kHard) flags |= kHard;
}
