// The slot scans every list shares. Slots are numbered 1 to `count`; a slot
// is occupied when `occupied(slot)` says so (a non-zero or non-null item).
// Next(i) is the lowest occupied slot above i, 0 when there is none or i is
// outside 0..count-1; Prev(i) the highest occupied slot below i, 0 when there
// is none or i is outside 2..count.
#pragma once

namespace containers {

template <class Occupied>
int NextOccupiedSlot(int i, int count, Occupied occupied) {
  if (i < 0 || i >= count) return 0;  // i + 1 must not overflow
  for (int slot = i + 1; slot <= count; ++slot)
    if (occupied(slot)) return slot;
  return 0;
}

template <class Occupied>
int PrevOccupiedSlot(int i, int count, Occupied occupied) {
  if (i < 2 || i > count) return 0;
  for (int slot = i - 1; slot >= 1; --slot)
    if (occupied(slot)) return slot;
  return 0;
}

}  // namespace containers
