// One undo step: a named record of point values. Steps name points by
// coordinates, not ids, so that they survive renumbering.
#pragma once

#include "tin/geometry_constants.h"
#include "unirecord/uni_record.h"

class HistoryStep {
 public:
  HistoryStep() = default;
  HistoryStep(const HistoryStep&) = delete;
  HistoryStep& operator=(const HistoryStep&) = delete;

  void SetName(const char* name) { record_.SetId(name); }
  const char* GetName() const { return record_.GetId(); }
  // A coordinate triple under `name` (text "x y z", type "point").
  void AddPoint(const char* name, const ZnPoint3& location);
  // False when the value is missing or malformed.
  bool GetPoint(const char* name, ZnPoint3* out) const;
  // No name and no values.
  bool IsEmpty() const;
  const ZnUniRecord& GetRecord() const { return record_; }
  // Takes the name and values of a stored record (a step read from a file).
  void Assign(const ZnUniRecordBase& record);

 private:
  ZnUniRecord record_;
};
