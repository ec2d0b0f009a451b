// Whether another process still runs: lets a process clear what an ended
// one left behind.
#pragma once

namespace platform {

// true while process `id` runs, also when it belongs to someone this process
// may not watch; false when it has ended or the id names no process.
bool IsProcessRunning(unsigned long id);

}  // namespace platform
