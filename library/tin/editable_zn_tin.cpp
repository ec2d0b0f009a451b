/*
 * Forwards each change hook of the surface to the observer when one is set and enabled, and gives
 * a newly added triangle of colour 0 the colour of the reference-surface triangle under its
 * centroid. CopyColour resolves the triangle, searches the reference surface's triangle index near
 * the centroid and tests each candidate with signed-area ratios.
 */
#include "tin/editable_zn_tin.h"

#include "tin/plane_geometry.h"

void EditableZnTIN::OnTriangleAdded(int32_t id, ZnTri* tri) {
  if (Observing()) observer_->TriangleAdded(id, tri);
  // The observer is told first, so it sees the triangle before any colour is copied; the colour
  // stays 0 when no reference triangle contains the centroid.
  if (tri->colour == 0 && colourSurface_) CopyColour(tri);
}

void EditableZnTIN::OnTriangleRemoved(int32_t id, ZnTri* tri) {
  if (Observing()) observer_->TriangleRemoved(id, tri);
}
void EditableZnTIN::OnEdgeAdded(int32_t id, ZnUniEdge* edge) {
  if (Observing()) observer_->EdgeAdded(id, edge);
}
void EditableZnTIN::OnEdgeRemoved(int32_t id, ZnUniEdge* edge) {
  if (Observing()) observer_->EdgeRemoved(id, edge);
}
void EditableZnTIN::OnPointAdded(int32_t id, ZnPoint* point) {
  if (Observing()) observer_->PointAdded(id, point);
}
void EditableZnTIN::OnPointMoved(int32_t id) {
  if (Observing()) observer_->PointMoved(id);
}
void EditableZnTIN::OnPointRemoved(int32_t id, ZnPoint* point) {
  if (Observing()) observer_->PointRemoved(id, point);
}

void EditableZnTIN::CopyColour(ZnTri* tri) {
  if (!tri->IsResolved() && !ResolveTriangle(tri)) return;
  // Only the plan position is averaged; z stays 0 and plays no part in the test.
  ZnPoint3 c{0, 0, 0};
  for (const ZnPoint* v : tri->vertices) {
    c.x += v->x / 3;
    c.y += v->y / 3;
  }
  ZnTIN& reference = *colourSurface_;
  // The index is built once; a reference surface is not edited meanwhile.
  if (!reference.GetTriangleIndex()) reference.BuildTriangleIndex();
  RegionQuadTree* index = reference.GetTriangleIndex();
  // A box 2e-4 wide around the centroid gathers the candidates; the first one that contains the
  // centroid wins.
  int found = index->FindOverlapping(ZnPlanBox{c.x - 1e-4, c.y - 1e-4, c.x + 1e-4, c.y + 1e-4});
  for (int i = 0; i < found; ++i) {
    ZnTri* candidate = reference.GetTriangle(index->GetResult(i));
    if (!candidate || (!candidate->IsResolved() && !reference.ResolveTriangle(candidate))) continue;
    ZnPoint3 a = candidate->vertices[0]->Location(), b = candidate->vertices[1]->Location(),
             d = candidate->vertices[2]->Location();
    double whole = SignedArea(a, b, d);
    if (whole == 0) continue;
    // Dividing by the whole signed area makes all three ratios non-negative inside for either
    // winding; the -1e-9 slack lets a centroid lying on an edge count.
    double s1 = SignedArea(a, b, c) / whole, s2 = SignedArea(b, d, c) / whole,
           s3 = SignedArea(d, a, c) / whole;
    if (s1 >= -1e-9 && s2 >= -1e-9 && s3 >= -1e-9) {
      tri->colour = candidate->colour;
      return;
    }
  }
}
