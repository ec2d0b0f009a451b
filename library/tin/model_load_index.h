// Look-ups that a load into an empty model uses to spare the point index's
// merge search and the scan of a point's edges. Every answer is the one
// those searches would give: the index is used only while it has seen every
// point and edge of the model being made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class ModelLoadIndex {
 public:
  // Points listed more than this many edges are looked up by their ends.
  static constexpr int kScanLimit = 32;

  // `radius`: the merge radius of every point added during the load.
  explicit ModelLoadIndex(double radius);

  bool Usable(double radius) const { return radius == radius_; }
  // The id of a recent point at exactly this location; 0 when none is
  // remembered. The load's points lie more than the radius apart, so a
  // location equal to one of them can merge with no other.
  int32_t FindRecent(double x, double y, double z) const;
  void NotePoint(int32_t id, double x, double y, double z);

  // Edges by their lower and higher point ids, oldest first; filled from
  // the first time a point has more than kScanLimit edges.
  bool HasEdgeTable() const { return !edgeSlots_.empty(); }
  // `edgeEnds`: lower and higher ends of edge ids 1..n, in id (creation) order.
  void BuildEdgeTable(const std::vector<std::pair<int32_t, int32_t>>& edgeEnds);
  int32_t FirstEdge(int32_t lower, int32_t higher) const;
  int32_t NextEdge(int32_t id) const;
  void AddEdge(int32_t id, int32_t lower, int32_t higher);

  // Edges listing more than kScanLimit shapes answer "does it list this
  // shape?" from a set rather than by a search of the list.
  bool IsCrowdedEdge(int32_t edgeId) const {
    return std::size_t(edgeId) < crowded_.size() && crowded_[std::size_t(edgeId)];
  }
  // From now on edge `edgeId` is looked up here; `listed`: its shapes.
  void CrowdEdge(int32_t edgeId, const std::vector<int32_t>& listed);
  // Notes a shape of a crowded edge: false when it was noted already.
  bool NoteShapeLink(int32_t edgeId, int32_t shapeId);

 private:
  // Recent vertices: a small table indexed by a hash of the exact
  // coordinates. Facets that share a vertex mostly come close together in
  // a file, and a small table stays in the cache where a complete one
  // would not.
  struct Recent {
    double x, y, z;
    int32_t id;  // 0: empty
  };
  static constexpr std::size_t kRecentSize = 1 << 14;
  static std::size_t RecentSlot(double x, double y, double z);

  struct EdgeSlot {
    uint64_t ends;
    int32_t first;  // 0: empty
    int32_t last;
  };
  EdgeSlot* FindSlot(uint64_t ends, bool make);
  void GrowEdgeTable();

  double radius_;
  std::vector<Recent> recent_;
  std::vector<EdgeSlot> edgeSlots_;  // open addressing, linear probing
  std::size_t edgeSlotsUsed_ = 0;
  std::vector<int32_t> nextWithEnds_;  // per edge id

  std::vector<uint8_t> crowded_;              // per edge id
  std::unordered_set<uint64_t> shapeLinks_;  // edge id and shape id of crowded edges
};
