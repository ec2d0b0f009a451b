/*
 * Keeps committed steps oldest first and at most one open absorbing step: OpenStep refuses new
 * steps while it is open, and CloseStep files non-empty steps and deletes empty ones.
 */
#include "tin/history_recorder.h"

#include "tin/history_step.h"

HistoryRecorder::~HistoryRecorder() {
  Clear();
  delete absorbing_;
}

void HistoryRecorder::Clear() {
  for (HistoryStep* step : steps_) delete step;
  steps_.clear();
}

HistoryStep* HistoryRecorder::OpenStep(bool absorbing) {
  if (absorbing_) return nullptr;
  auto* step = new HistoryStep;
  if (absorbing) absorbing_ = step;
  return step;
}

void HistoryRecorder::CloseStep(HistoryStep* step) {
  if (!step) return;
  if (step == absorbing_) absorbing_ = nullptr;
  if (step->IsEmpty()) {
    delete step;
    return;
  }
  steps_.push_back(step);
}
