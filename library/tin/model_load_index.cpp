/*
 * Implements the look-ups a model load uses in place of slower searches. A hashed grid of points
 * keyed by cell answers whether a location merges with exactly one earlier point, with none, or
 * must go to the full search. A direct-mapped table plus an eight-entry ring remembers exact
 * recent locations. An open-addressed table maps an edge's end pair to a chain of edge ids, and a
 * set records the shape links of crowded edges. The grid switches itself off for good when a point
 * lies out of reach or probing runs long; after that FindMerge answers kAsk, and the edge calls do
 * nothing until BuildEdgeTable has run.
 */
#include "tin/model_load_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The table takes the low bits: every input bit must reach them.
uint64_t Mix(uint64_t h) {
  // Each xor-shift and each multiplication by an odd constant can be undone modulo 2^64, so
  // distinct inputs always give distinct outputs.
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

uint64_t Bits(double v) {
  // -0 and +0 are one location.
  if (v == 0) v = 0;
  uint64_t u;
  // Copying the bytes reads the bit pattern without breaking aliasing rules; equal non-zero
  // doubles have equal patterns, so equal locations hash alike.
  std::memcpy(&u, &v, sizeof u);
  return u;
}

uint64_t EndsKey(int32_t lower, int32_t higher) {
  // The lower id goes in the high 32 bits, so (3, 7) and (7, 3) are different keys; the cast
  // through uint32_t stops a negative id from sign-extending over the other half.
  return uint64_t(uint32_t(lower)) << 32 | uint32_t(higher);
}

}  // namespace

ModelLoadIndex::ModelLoadIndex(double radius) : radius_(radius), recent_(kRecentSize) {
  // A radius that is zero, negative, NaN or large enough to overflow at 2^44 radii leaves gridOn_
  // false, so FindMerge always answers kAsk.
  if (radius > 0 && std::isfinite(radius * kGridReach)) {
    gridOn_ = true;
    // One multiply then gives a cell index; with radius 0.001 a cell is 4.096 wide.
    cellScale_ = 1 / (radius * kCellRadii);
    // A power of two, so GridStart can mask instead of taking a remainder.
    grid_.assign(1 << 10, GridSlot{0, 0});
  }
}

bool ModelLoadIndex::CellOf(double x, double y, double z, int64_t* cell) const {
  const double v[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    // The negated test also rejects NaN; on false, cell may be partly written.
    if (!(std::fabs(v[k]) <= radius_ * kGridReach)) return false;
    // Floor rather than truncation puts -0.5 in cell -1 (for unit cells), keeping cells of equal
    // width across zero.
    cell[k] = int64_t(std::floor(v[k] * cellScale_));
  }
  return true;
}

std::size_t ModelLoadIndex::GridStart(const int64_t* cell, uint32_t* tag) const {
  // Nesting the three Mix calls makes the coordinates' order count, so (1, 2, 3) and (3, 2, 1)
  // land apart; the high 32 bits become the tag and the low bits the start, so the two are drawn
  // from different bits.
  uint64_t h = Mix(uint64_t(cell[0]) + Mix(uint64_t(cell[1]) + Mix(uint64_t(cell[2]))));
  *tag = uint32_t(h >> 32);
  return std::size_t(h) & (grid_.size() - 1);
}

int32_t ModelLoadIndex::FindMerge(double x, double y, double z) const {
  if (!gridOn_) return kAsk;
  // The cells that can hold a point within the radius: the bounds are
  // taken twice as wide, which outweighs their rounding.
  int64_t low[3], high[3];
  // With cells 4096 radii wide, this box usually spans a single cell on each axis.
  if (!CellOf(x - 2 * radius_, y - 2 * radius_, z - 2 * radius_, low) ||
      !CellOf(x + 2 * radius_, y + 2 * radius_, z + 2 * radius_, high))
    return kAsk;
  const std::size_t mask = grid_.size() - 1;
  int found = 0;
  int32_t match = 0;
  int64_t cell[3];
  for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
    for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
      for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2]) {
        uint32_t tag;
        // Linear probing from the cell's start until an empty slot; other cells' entries may sit
        // in this run, and the tag skips most of them before gridPoints_ is read.
        for (std::size_t i = GridStart(cell, &tag);; i = (i + 1) & mask) {
          const GridSlot& slot = grid_[i];
          if (!slot.id) break;
          if (slot.tag != tag || slot.id == match) continue;
          // The search's own test of a match, coordinate by coordinate.
          const double* p = &gridPoints_[3 * std::size_t(slot.id)];
          if (std::fabs(p[0] - x) <= radius_ && std::fabs(p[1] - y) <= radius_ &&
              std::fabs(p[2] - z) <= radius_) {
            ++found;
            match = slot.id;
          }
        }
      }
  // No stored point lies within the radius on all three axes.
  if (!found) return kNone;
  // One point, well inside the radius: the search finds it whatever the
  // shape of its tree, and nothing nearer.
  const double half = radius_ / 2;
  const double* p = &gridPoints_[3 * std::size_t(match)];
  if (found == 1 && std::fabs(p[0] - x) <= half && std::fabs(p[1] - y) <= half &&
      std::fabs(p[2] - z) <= half)
    return match;
  return kAsk;
}

void ModelLoadIndex::AddToGrid(int32_t id, double x, double y, double z) {
  // Id 0 marks an empty slot, so it cannot be stored.
  if (!gridOn_ || id <= 0) return;
  int64_t cell[3];
  // The grid must hold every point to answer kNone, so an ungriddable point ends it.
  if (!CellOf(x, y, z, cell)) {
    gridOn_ = false;
    return;
  }
  const std::size_t at = 3 * std::size_t(id);
  // Indexed by id, at least doubling; gaps left by skipped ids are zero-filled.
  if (gridPoints_.size() < at + 3) gridPoints_.resize(std::max(at + 3, 2 * gridPoints_.size()), 0);
  gridPoints_[at] = x, gridPoints_[at + 1] = y, gridPoints_[at + 2] = z;
  // Growing first keeps the table at most half full before the new slot is sought.
  if (2 * (gridUsed_ + 1) > grid_.size()) GrowGrid();
  const std::size_t mask = grid_.size() - 1;
  uint32_t tag;
  std::size_t i = GridStart(cell, &tag);
  // The point is not stored when the run is too long, which is why the grid is switched off.
  for (int probe = 0; grid_[i].id; i = (i + 1) & mask)
    if (++probe > kMaxProbe) {
      // A crowded stretch would make every look-up there slow.
      gridOn_ = false;
      return;
    }
  grid_[i] = GridSlot{tag, id};
  ++gridUsed_;
}

void ModelLoadIndex::Prefetch(double x, double y, double z) const {
  int64_t cell[3];
  if (!gridOn_ || !CellOf(x, y, z, cell)) return;
  uint32_t tag;
  // Only the cell's first slot is fetched.
  __builtin_prefetch(&grid_[GridStart(cell, &tag)]);
}

void ModelLoadIndex::ExpectPoints(std::size_t count) {
  // Only while empty, since assign throws away any slots already filled.
  if (!gridOn_ || gridUsed_) return;
  std::size_t size = grid_.size();
  while (size < 2 * count) size *= 2;
  // For count 3000 the size doubles from 1024 to 8192, the first at least 6000.
  if (size > grid_.size()) grid_.assign(size, GridSlot{0, 0});
  // Ids start at 1, hence one extra point.
  gridPoints_.reserve(3 * (count + 1));
}

void ModelLoadIndex::GrowGrid() {
  // A slot keeps no coordinates, so each cell is worked out again from gridPoints_; every stored
  // point already passed CellOf, so its result is not checked.
  std::vector<GridSlot> old(grid_.size() * 2, GridSlot{0, 0});
  old.swap(grid_);
  const std::size_t mask = grid_.size() - 1;
  for (const GridSlot& slot : old) {
    if (!slot.id) continue;
    const double* p = &gridPoints_[3 * std::size_t(slot.id)];
    int64_t cell[3];
    CellOf(p[0], p[1], p[2], cell);
    uint32_t tag;
    std::size_t i = GridStart(cell, &tag);
    while (grid_[i].id) i = (i + 1) & mask;
    grid_[i] = slot;
  }
}

std::size_t ModelLoadIndex::RecentSlot(double x, double y, double z) {
  // Hashes the exact bits and masks to kRecentSize slots.
  return std::size_t(Mix(Bits(x) + Mix(Bits(y) + Mix(Bits(z))))) & (kRecentSize - 1);
}

int32_t ModelLoadIndex::FindRecent(double x, double y, double z) {
  for (const Recent& r : latest_)
    if (r.id && r.x == x && r.y == y && r.z == z) return r.id;
  // Direct-mapped: a later point in the same slot overwrites the earlier, which then misses.
  const Recent& r = recent_[RecentSlot(x, y, z)];
  if (!r.id || r.x != x || r.y != y || r.z != z) return 0;
  // A hit joins the ring so a repeat finds it without hashing.
  latest_[latestNext_++ % kLatest] = r;
  return r.id;
}

void ModelLoadIndex::NotePoint(int32_t id, double x, double y, double z) {
  if (id <= 0) return;
  recent_[RecentSlot(x, y, z)] = Recent{x, y, z, id};
  latest_[latestNext_++ % kLatest] = Recent{x, y, z, id};
}

ModelLoadIndex::EdgeSlot* ModelLoadIndex::FindSlot(uint64_t ends, bool make) {
  if (edgeSlots_.empty()) return nullptr;
  // Growth happens before probing, so the returned pointer holds until the table next grows; the
  // table stays at most half full.
  if (make && 2 * (edgeSlotsUsed_ + 1) > edgeSlots_.size()) GrowEdgeTable();
  std::size_t mask = edgeSlots_.size() - 1;
  for (std::size_t i = std::size_t(Mix(ends)) & mask;; i = (i + 1) & mask) {
    EdgeSlot& slot = edgeSlots_[i];
    if (slot.first && slot.ends == ends) return &slot;
    if (slot.first) continue;
    if (!make) return nullptr;
    // The new slot is returned with first still 0, for the caller to fill.
    ++edgeSlotsUsed_;
    slot.ends = ends;
    return &slot;
  }
}

void ModelLoadIndex::GrowEdgeTable() {
  std::vector<EdgeSlot> old(edgeSlots_.size() * 2, EdgeSlot{0, 0, 0});
  old.swap(edgeSlots_);
  std::size_t mask = edgeSlots_.size() - 1;
  for (const EdgeSlot& slot : old) {
    if (!slot.first) continue;
    std::size_t i = std::size_t(Mix(slot.ends)) & mask;
    while (edgeSlots_[i].first) i = (i + 1) & mask;
    edgeSlots_[i] = slot;
  }
}

void ModelLoadIndex::BuildEdgeTable(const std::vector<std::pair<int32_t, int32_t>>& edgeEnds) {
  // At least 1024 slots and four per edge.
  std::size_t size = 1024;
  while (size < 4 * edgeEnds.size()) size *= 2;
  edgeSlots_.assign(size, EdgeSlot{0, 0, 0});
  edgeSlotsUsed_ = 0;
  // Index 0 stays unused; ids run from 1.
  nextWithEnds_.assign(edgeEnds.size() + 1, 0);
  for (std::size_t i = 0; i < edgeEnds.size(); ++i)
    if (edgeEnds[i].first) AddEdge(int32_t(i + 1), edgeEnds[i].first, edgeEnds[i].second);
}

int32_t ModelLoadIndex::FirstEdge(int32_t lower, int32_t higher) const {
  if (edgeSlots_.empty()) return 0;
  std::size_t mask = edgeSlots_.size() - 1;
  uint64_t ends = EndsKey(lower, higher);
  for (std::size_t i = std::size_t(Mix(ends)) & mask;; i = (i + 1) & mask) {
    const EdgeSlot& slot = edgeSlots_[i];
    // An empty slot ends the run: the pair was never added.
    if (!slot.first) return 0;
    if (slot.ends == ends) return slot.first;
  }
}

int32_t ModelLoadIndex::NextEdge(int32_t id) const {
  // An id past the table, or the end of a chain, gives 0.
  return std::size_t(id) < nextWithEnds_.size() ? nextWithEnds_[std::size_t(id)] : 0;
}

void ModelLoadIndex::AddEdge(int32_t id, int32_t lower, int32_t higher) {
  EdgeSlot* slot = id > 0 ? FindSlot(EndsKey(lower, higher), true) : nullptr;
  if (!slot) return;
  std::size_t at = std::size_t(id);
  // Grows by half again beyond the id, so rising ids rarely resize.
  if (nextWithEnds_.size() <= at) nextWithEnds_.resize(at + 1 + at / 2, 0);
  // Oldest first: a new edge goes to the end of its chain.
  if (slot->first) {
    // The previous last edge links to the new one.
    nextWithEnds_[std::size_t(slot->last)] = id;
  } else {
    slot->first = id;
  }
  slot->last = id;
}

void ModelLoadIndex::CrowdEdge(int32_t edgeId, const std::vector<int32_t>& listed) {
  if (edgeId <= 0) return;
  std::size_t at = std::size_t(edgeId);
  // Grows by half again beyond the id.
  if (crowded_.size() <= at) crowded_.resize(at + 1 + at / 2, 0);
  crowded_[at] = 1;
  for (int32_t shapeId : listed) NoteShapeLink(edgeId, shapeId);
}

bool ModelLoadIndex::NoteShapeLink(int32_t edgeId, int32_t shapeId) {
  // Keyed like an edge's ends, edge id high; insert reports false when the pair is present.
  return shapeLinks_.insert(EndsKey(edgeId, shapeId)).second;
}
