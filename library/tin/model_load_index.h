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

  // What the merge search would answer for a location, from a grid of every
  // point of the load: no point (kNone), point `id`, or kAsk when only the
  // search can tell (several points near, one near the radius's edge, or
  // the grid given up).
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kAsk = -1;
  int32_t FindMerge(double x, double y, double z) const;
  // Every point the load makes goes into the grid, whatever its radius; a
  // point the grid cannot hold gives it up.
  void AddToGrid(int32_t id, double x, double y, double z);
  bool HasGrid() const { return gridOn_; }
  // Asks the memory for the grid's slot of a location that is about to be
  // looked up, so that the look-up need not wait for it.
  void Prefetch(double x, double y, double z) const;
  // Sizes the grid for about this many points at once (it grows anyway).
  void ExpectPoints(std::size_t count);
  void DropGrid() { gridOn_ = false; }
  // The id of a recent point at exactly this location; 0 when none is
  // remembered. The load's points lie more than the radius apart, so a
  // location equal to one of them can merge with no other.
  int32_t FindRecent(double x, double y, double z);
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
  static constexpr std::size_t kRecentSize = 1 << 12;
  // The last few answered, tried first: neighbouring facets share vertices.
  static constexpr std::size_t kLatest = 8;
  static std::size_t RecentSlot(double x, double y, double z);

  // Grid cells are this many radii wide, so that a location's
  // neighbourhood nearly always lies in one cell that holds one point.
  static constexpr double kCellRadii = 4096;
  // Coordinates beyond this many radii are not gridded: the cell bounds
  // must stay exact to well within the radius.
  static constexpr double kGridReach = 17592186044416.0;  // 2^44
  // A cell's run in the table longer than this gives the grid up.
  static constexpr int kMaxProbe = 64;
  // A slot is small so that the table stays in the caches: the point's
  // cell's tag, and its id, whose location is in gridPoints_.
  struct GridSlot {
    uint32_t tag;
    int32_t id;  // 0: empty
  };
  bool CellOf(double x, double y, double z, int64_t* cell) const;
  // The cell's first slot, and its tag.
  std::size_t GridStart(const int64_t* cell, uint32_t* tag) const;
  void GrowGrid();

  struct EdgeSlot {
    uint64_t ends;
    int32_t first;  // 0: empty
    int32_t last;
  };
  EdgeSlot* FindSlot(uint64_t ends, bool make);
  void GrowEdgeTable();

  double radius_;
  std::vector<Recent> recent_;
  Recent latest_[kLatest] = {};
  std::size_t latestNext_ = 0;
  bool gridOn_ = false;
  double cellScale_ = 0;  // 1 / cell width
  std::vector<GridSlot> grid_;  // open addressing by cell, linear probing
  std::size_t gridUsed_ = 0;
  std::vector<double> gridPoints_;  // x, y, z of each gridded id, from id 1
  std::vector<EdgeSlot> edgeSlots_;  // open addressing, linear probing
  std::size_t edgeSlotsUsed_ = 0;
  std::vector<int32_t> nextWithEnds_;  // per edge id

  std::vector<uint8_t> crowded_;              // per edge id
  std::unordered_set<uint64_t> shapeLinks_;  // edge id and shape id of crowded edges
};
