#include "tin/model_load_index.h"

#include <cstring>

namespace {

// The table takes the low bits: every input bit must reach them.
uint64_t Mix(uint64_t h) {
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
  std::memcpy(&u, &v, sizeof u);
  return u;
}

uint64_t EndsKey(int32_t lower, int32_t higher) {
  return uint64_t(uint32_t(lower)) << 32 | uint32_t(higher);
}

}  // namespace

ModelLoadIndex::ModelLoadIndex(double radius) : radius_(radius), recent_(kRecentSize) {}

std::size_t ModelLoadIndex::RecentSlot(double x, double y, double z) {
  return std::size_t(Mix(Bits(x) + Mix(Bits(y) + Mix(Bits(z))))) & (kRecentSize - 1);
}

int32_t ModelLoadIndex::FindRecent(double x, double y, double z) const {
  const Recent& r = recent_[RecentSlot(x, y, z)];
  return r.id && r.x == x && r.y == y && r.z == z ? r.id : 0;
}

void ModelLoadIndex::NotePoint(int32_t id, double x, double y, double z) {
  if (id > 0) recent_[RecentSlot(x, y, z)] = Recent{x, y, z, id};
}

ModelLoadIndex::EdgeSlot* ModelLoadIndex::FindSlot(uint64_t ends, bool make) {
  if (edgeSlots_.empty()) return nullptr;
  if (make && 2 * (edgeSlotsUsed_ + 1) > edgeSlots_.size()) GrowEdgeTable();
  std::size_t mask = edgeSlots_.size() - 1;
  for (std::size_t i = std::size_t(Mix(ends)) & mask;; i = (i + 1) & mask) {
    EdgeSlot& slot = edgeSlots_[i];
    if (slot.first && slot.ends == ends) return &slot;
    if (slot.first) continue;
    if (!make) return nullptr;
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
  std::size_t size = 1024;
  while (size < 4 * edgeEnds.size()) size *= 2;
  edgeSlots_.assign(size, EdgeSlot{0, 0, 0});
  edgeSlotsUsed_ = 0;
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
    if (!slot.first) return 0;
    if (slot.ends == ends) return slot.first;
  }
}

int32_t ModelLoadIndex::NextEdge(int32_t id) const {
  return std::size_t(id) < nextWithEnds_.size() ? nextWithEnds_[std::size_t(id)] : 0;
}

void ModelLoadIndex::AddEdge(int32_t id, int32_t lower, int32_t higher) {
  EdgeSlot* slot = id > 0 ? FindSlot(EndsKey(lower, higher), true) : nullptr;
  if (!slot) return;
  std::size_t at = std::size_t(id);
  if (nextWithEnds_.size() <= at) nextWithEnds_.resize(at + 1 + at / 2, 0);
  // Oldest first: a new edge goes to the end of its chain.
  if (slot->first) {
    nextWithEnds_[std::size_t(slot->last)] = id;
  } else {
    slot->first = id;
  }
  slot->last = id;
}

void ModelLoadIndex::CrowdEdge(int32_t edgeId, const std::vector<int32_t>& listed) {
  if (edgeId <= 0) return;
  std::size_t at = std::size_t(edgeId);
  if (crowded_.size() <= at) crowded_.resize(at + 1 + at / 2, 0);
  crowded_[at] = 1;
  for (int32_t shapeId : listed) NoteShapeLink(edgeId, shapeId);
}

bool ModelLoadIndex::NoteShapeLink(int32_t edgeId, int32_t shapeId) {
  return shapeLinks_.insert(EndsKey(edgeId, shapeId)).second;
}
