#include "tin/history_recorder.h"

// Nothing records steps yet, so there is nothing to release.
HistoryRecorder::~HistoryRecorder() = default;
