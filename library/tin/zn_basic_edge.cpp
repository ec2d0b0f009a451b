/*
 * Reads an edge's ends by rank but writes them by storage slot, so a value written at index 0 may
 * read back at index 1.
 */
#include "tin/zn_basic_edge.h"

#include "tin/console.h"

double ZnBasicEdge::GetValue(int index) const {
  if (index == 0) return Lower();
  if (index == 1) return Higher();
  return kNoValue;
}

void ZnBasicEdge::SetValue(int index, double value) {
  // Other indexes are ignored; the double is converted to int32_t, dropping any fraction.
  if (index == 0) first = int32_t(value);
  if (index == 1) second = int32_t(value);
}

void ZnBasicEdge::AddConnect(int32_t) { ZnMessageOutput("Called virtual AddConnect"); }
void ZnBasicEdge::RemoveConnect(int32_t) { ZnMessageOutput("Called virtual RemoveConnect"); }
