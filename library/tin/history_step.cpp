/*
 * Keeps a step's name and values in one record, storing each point as text of three numbers that
 * GetPoint parses back.
 */
#include "tin/history_step.h"

#include <cstdio>

#include "qs_string/qs_string.h"

void HistoryStep::AddPoint(const char* name, const ZnPoint3& location) {
  char text[96];
  // Seventeen significant digits let the reading sscanf recover each double exactly.
  std::snprintf(text, sizeof text, "%.17g %.17g %.17g", location.x, location.y, location.z);
  record_.AddValue(name, text, 1, "point");
}

bool HistoryStep::GetPoint(const char* name, ZnPoint3* out) const {
  qsString text;
  if (!record_.GetString(name, text)) return false;
  ZnPoint3 p;
  if (std::sscanf(text.GetText(), "%lg %lg %lg", &p.x, &p.y, &p.z) != 3) return false;
  // A null out still reports whether the point is present and parses.
  if (out) *out = p;
  return true;
}

bool HistoryStep::IsEmpty() const {
  const char* name = record_.GetId();
  return (!name || !*name) && record_.CountValues() == 0;
}

void HistoryStep::Assign(const ZnUniRecordBase& record) {
  record_.Clear();
  record_.SetId(record.GetId());
  record_.SetType(record.GetType());
  // Each value is copied by walking the source's linked list of values.
  for (const ZnUniValueBase* v = record.GetFirstValue(); v; v = v->GetNext())
    record_.AddValue(v->GetName(), v->GetValue(), 0, v->GetType());
  if (ZnUniRecordBase* children = CloneChain(record.GetFirstChild())) record_.SetFirstChild(children);
}
