// The undo history of a surface: the steps recorded so far, oldest first.
// An operation opens a step, names it and adds values, then closes it; a
// step left empty is discarded. An absorbing step (an import, a whole
// triangulation) makes the operations inside it record nothing of their own.
#pragma once

#include <cstddef>
#include <vector>

class HistoryStep;

class HistoryRecorder {
 public:
  HistoryRecorder() = default;
  ~HistoryRecorder();
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

  // A new step, or null while an absorbing step is open.
  HistoryStep* OpenStep(bool absorbing = false);
  // Commits the step, or discards it when it has no name and no values.
  // Null is ignored.
  void CloseStep(HistoryStep* step);

  // Whether additions (new points, hard bits set) are recorded.
  bool GetRecordAdditions() const { return recordAdditions_; }
  void SetRecordAdditions(bool on) { recordAdditions_ = on; }

  std::size_t CountSteps() const { return steps_.size(); }
  const HistoryStep* GetStep(std::size_t i) const { return i < steps_.size() ? steps_[i] : nullptr; }
  void Clear();

 private:
  std::vector<HistoryStep*> steps_;
  HistoryStep* absorbing_ = nullptr;
  bool recordAdditions_ = true;
};
