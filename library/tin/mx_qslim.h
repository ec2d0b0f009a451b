// Quadric-error edge-collapse simplification (Garland and Heckbert, 1997):
// every vertex sums the quadrics of the planes of its faces, each edge is a
// candidate pair placed where the pair's summed quadric is least, and the
// cheapest pair is collapsed first.
//
//   MxStdModel model(100, 100);          // vertices, then faces, then
//   model.AddVertex(...); model.AddFace(...);
//   MxEdgeQSlim slim(&model);
//   slim.weightingPolicy = 0;            // settings before Initialize
//   slim.Initialize();
//   slim.Decimate(0, maxError * maxError);   // by cost, or
//   slim.Decimate(targetFaces);              // by face count
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tin/mx_heap.h"
#include "tin/mx_model.h"
#include "tin/mx_slot_lists.h"
#include "tin/mx_quadric.h"
#include "tin/mx_vertical_guard.h"

// The settings every simplifier of the family shares.
class MxStdSlim {
 public:
  virtual ~MxStdSlim() = default;
  virtual void Initialize() = 0;
  // Collapses until `targetFaces` remain or the cheapest collapse costs
  // more than `maxCost`; returns the number of collapses made.
  virtual int Decimate(int targetFaces, double maxCost = 1e300) = 0;

  // Where a pair's survivor goes: 0 an end, 1 an end or the midpoint,
  // 2 the best point of the segment, 3 the best point anywhere.
  int placementPolicy = 3;
  // How much a face plane counts: 0 once, 1 by its area.
  int weightingPolicy = 1;
  // Also pair vertices not joined by an edge (not built: pairs are edges).
  bool joinDistantPairs = false;
  // Weight of the planes that hold a boundary edge in place.
  double boundaryWeight = 1000.0;
  // Least compactness (1 for an equilateral triangle) of a new face; 0 off.
  double compactnessRatio = 0;
  // Cost factor for a collapse whose survivor gets more than maxDegree faces.
  double meshingPenalty = 1.0;
  // Least cosine between a face's normal before and after a collapse.
  double localValidityThreshold = 0;
  int maxDegree = 24;
};

// Per-vertex quadrics over a model.
class MxQSlim : public MxStdSlim {
 public:
  explicit MxQSlim(MxStdModel* model) : model_(model) {}
  void Initialize() override;
  const MxQuadric& Quadric(int32_t vertex) const { return quadrics_[std::size_t(vertex)]; }

 protected:
  // Coordinates relative to the model's centre keep the quadrics' squares
  // small for surveys far from the origin.
  void Local(int32_t vertex, double* x, double* y, double* z) const;

  MxStdModel* model_;
  std::vector<MxQuadric> quadrics_;
  double cx_ = 0, cy_ = 0, cz_ = 0;
};

// A candidate collapse: its ends, where the survivor goes and the cost.
struct MxEdgePair {
  int32_t v[2];
  double target[3];  // in model coordinates
  double cost;
};

class MxEdgeQSlim : public MxQSlim {
 public:
  explicit MxEdgeQSlim(MxStdModel* model) : MxQSlim(model) {}
  void Initialize() override;
  int Decimate(int targetFaces, double maxCost = 1e300) override;

  // True when the collapse must be refused: a constrained end, or a face
  // around either end whose normal would turn by 90 degrees or more (or,
  // here, that would turn over in plan).
  bool Overlaps(const MxEdgePair& pair, std::span<const int32_t> facesA, std::span<const int32_t> facesB);
  // Refuse every collapse that would move the surface more than `bound`
  // vertically from the model as it is now.
  void SetVerticalBound(double bound);
  MxVerticalGuard* Guard() const { return guard_.get(); }

  // Figures of the last Decimate: pairs taken from the heap, and those
  // refused by the fold test, the degree limit, the plan-area test and the
  // vertical guard.
  long popped = 0, refusedFold = 0, refusedDegree = 0, refusedArea = 0, refusedGuard = 0;

 private:
  // The pair's target and cost from its ends' quadrics as they are now.
  MxEdgePair Place(int32_t pair) const;
  void Evaluate(int32_t pair);
  // Starts the loads the next steps need, so their cache misses overlap
  // instead of following one another.
  void PrefetchStar(int32_t a, int32_t b) const;
  void PrefetchEnd(int32_t vertex) const;
  void Apply(const MxEdgePair& pair, int32_t id);
  // The star's plan area before and after a collapse, and the triangles
  // it would leave (for the vertical guard).
  struct StarPlan {
    double before = 0, after = 0;
    std::vector<MxTriangle>* triangles = nullptr;
  };
  // Overlaps, also summing the plan areas in the same pass.
  bool FoldTest(const MxEdgePair& pair, std::span<const int32_t> facesA, std::span<const int32_t> facesB,
                StarPlan* plan);

  // Heap changes go through these, which keep `key` in step.
  void HeapSet(int32_t pair, double cost);
  void HeapRemove(int32_t pair);

  // The target is not kept: it is placed again when the pair reaches the
  // top, which gives the same figures (nothing it depends on changes
  // without the pair being evaluated again). The heap's cost is kept
  // beside the ends, so a re-evaluation, which mostly finds a rise and
  // leaves the heap alone, reads no heap memory.
  struct PairRecord {
    int32_t v[2];
    double key;  // the cost the heap holds; negative when not in the heap
  };
  std::vector<PairRecord> pairs_;
  MxSlotLists pairsAround_;
  std::vector<uint8_t> boundary_;
  std::vector<uint32_t> farMark_;
  uint32_t stamp_ = 0;
  MxHeap heap_;
  std::unique_ptr<MxVerticalGuard> guard_;
  double bound_ = 0;
};
