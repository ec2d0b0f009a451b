// The undo history of the surface-modelling library: the steps recorded so
// far, oldest first. Recording is added with the surface operations.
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

  std::size_t CountSteps() const { return steps_.size(); }

 private:
  std::vector<HistoryStep*> steps_;
};
