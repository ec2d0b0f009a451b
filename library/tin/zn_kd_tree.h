// The point container of a model: the point list plus a bucket kd-tree
// over the points' coordinates. It answers the questions a surface asks all
// the time: is there a point within the tolerance of a location (merging),
// which point is nearest, which lie within a radius. Planar mode compares
// x and y only (a surface), spatial mode x, y and z (a true-3D surface).
//
// Every search takes the index's own lock for its whole length, so several
// threads may search one index while nobody changes it. Changes are made by
// the owner's thread. The lock is a standard recursive mutex rather than the
// library's Mutex: taking and releasing that one costs about 0.9 us (a
// handle look-up and thread and process id system calls each time), which
// more than doubled the cost of a merge search.
//
// The leaves keep a copy of each point's coordinates beside its pointer, so
// that a search reads one contiguous array instead of chasing pointers into
// the pools. Points must therefore move only through the index (take them
// out with RemoveFromTree, move them, ReInsert them), as MovePoint does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "containers/zn_list_long.h"
#include "tin/zn_kd_tree_base.h"

class ZnUniTable;

class ZnKdTree : public ZnKdTreeBase {
 public:
  static constexpr uint16_t kNoRoute = 0xffff;
  // One entry of a leaf, while it moves between leaves.
  struct Item {
    double c[3];
    ZnPoint* point;
  };
  // A descent reads only the first cache line of each inner node.
  struct alignas(64) Node {
    bool leaf = true;
    uint8_t splitIndex = 0;
    // An inner node's memory of the last kept route that went left
    // (resp. right) through it: a slot of the route ring, kNoRoute if none.
    uint16_t lastRoute[2] = {kNoRoute, kNoRoute};
    int32_t count = 0;
    int32_t capacity = 0;
    double splitValue = 0;
    // Items whose split coordinate minus the split value is below the
    // margin went left; fixed when the node split.
    double margin = 1e-6;
    // Left then right: a descent indexes the pair instead of branching.
    Node* child[2] = {nullptr, nullptr};
    // A leaf's entries, coordinate by coordinate (x[], y[], z[], points[])
    // in one block: a scan reads contiguous doubles.
    double* c[3] = {nullptr, nullptr, nullptr};
    ZnPoint** points = nullptr;
    double min[3], max[3];
    Node();
    Item Entry(int i) const { return Item{{c[0][i], c[1][i], c[2][i]}, points[i]}; }
    void Put(int i, const Item& item) {
      c[0][i] = item.c[0];
      c[1][i] = item.c[1];
      c[2][i] = item.c[2];
      points[i] = item.point;
    }
  };

  ZnKdTree(int dimensions, int bucketSize);
  ~ZnKdTree() override;

  // The id of a point already within `radius` of p, else p's new id.
  int32_t InsertOrFind(ZnPoint* p, double radius);
  // Enters p (its id set when it was 0) without a search; returns its id.
  int32_t Insert(ZnPoint* p, double radius);
  // The nearest point within `radius` of the location, among the points
  // that can share a leaf with it; 0 when none. `skipId` is never returned.
  // In planar mode a match with a different z stands and is reported as a
  // vertical edge unless reports are suppressed.
  int32_t FindWithin(double x, double y, double z, double radius, int32_t skipId = 0,
                     const Node** leaf = nullptr, bool suppressReports = false);
  int32_t FindWithin(const ZnPoint& p, double radius, const Node** leaf = nullptr,
                     bool suppressReports = false);
  // The nearest point other than point `id`; 0 when none.
  int32_t FindClosest(int32_t id);
  // The nearest point to a location (skipping `skipId`); 0 when none.
  int32_t FindClosest(double x, double y, double z, int32_t skipId = 0);
  // A new index (same dimensions and bucket size) of the points closer than
  // `radius` to p, over x and y when `planar`, copies when `copy`; at most
  // `limit` of them when limit > 0. The caller owns it.
  ZnKdTree* FindNeighbors(const ZnPoint& p, double radius, bool copy, bool planar, int limit);
  // Squared distance over the compared coordinates; stops growing past
  // `bound` (when positive). 98765432.1 when a point is missing.
  double Distance(const ZnPoint* a, const ZnPoint* b, double bound = 0) const;
  // Takes point `id` out of the tree; the list keeps it.
  void RemoveFromTree(int32_t id);
  // Takes point `id` out of the tree and the list; the point is released.
  void Remove(int32_t id);
  // Enters a point of the list into the tree again.
  void ReInsert(ZnPoint* p, double radius);
  // Starts an empty tree; with `postpone` points are listed only, until
  // EnsureBuilt; without it every listed point is entered now.
  void SetDelayedBuild(double radius, bool postpone);
  void EnsureBuilt(double radius);
  bool IsBuildPostponed() const { return postponed_; }
  // A positive size replaces the bucket size; returns the grow switch
  // (true when the bucket size may grow).
  bool SetBucketSize(int size, bool fixed);
  void SetPlanar(bool planar);
  void SetIssueLog(ZnUniTable* log) { issueLog_ = log; }
  // Point ids leaf by leaf, left to right: consecutive ids lie near each other.
  void ListInTreeOrder(ZnListLong& out);
  // Empties list and tree.
  void ClearAll();
  // Empties the tree and forgets the list's points without releasing them
  // (their pools are released whole).
  void AbandonAll();

  std::size_t GetMemoryUsed() const;
  const Node* GetRoot() const { return root_; }
  int CountNodes() const { return nodes_; }

 private:
  void InsertIntoTree(ZnPoint* p);
  // The leaf an item is routed to. Consecutive insertions mostly reach the
  // same leaf, so the last route is checked first from a flat copy of its
  // decisions: a descent of fifty nodes costs one dependent load and one
  // unpredictable branch each.
  Node* RouteToLeaf(const double* c);
  void ForgetRoute();
  // Makes the current route the one a query takes, reusing kept routes
  // where they agree with it: returns the depth where a search branches
  // (searching) or the route's length, the route's end being then the
  // last node the query reaches without descending.
  std::size_t MatchRoutes(const double* q, double radius, bool searching);
  void InsertIntoLeaf(Node* leaf, const Item& item);
  void SplitLeaf(Node* leaf, const Item& item);
  void DestroyTree(Node* node);
  void DestroyNodes(Node* node);
  std::size_t RouteBytes() const;
  // Destroys the tree and gives the node chunks back to the heap.
  void ReleaseNodes();
  Node* NewLeaf();
  // Gives a leaf room for `capacity` entries, keeping those it has.
  void Reserve(Node* leaf, int capacity);
  void SearchLeaf(const Node* leaf, const double* q, double radius, int32_t skipId,
                  ZnPoint** best, double* best2) const;
  void WithinVisit(const Node* node, const double* q, double radius, int32_t skipId,
                   ZnPoint** best, double* best2) const;
  // The node where WithinVisit from the root would first branch (or its
  // leaf): the visit from there is the same visit. The path to it replaces
  // the part of the route it does not share.
  const Node* FollowRoute(const double* q, double radius);
  void ClosestVisit(const Node* node, const double* q, int32_t skipId, ZnPoint** best,
                    double* best2, double* radius) const;
  void NeighborVisit(const Node* node, const double* q, double radius, int coordinates,
                     bool copy, int limit, ZnKdTree* out) const;
  void CollectLeaves(const Node* node, ZnListLong& out) const;
  void ReportVerticalEdge(const double* q, const ZnPoint& match) const;

  // Nodes come from chunks of their own, so that a tree's nodes lie close
  // together; a destroyed tree's nodes are kept for the next one.
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::size_t chunkUsed_ = 0;
  std::vector<Node*> spareNodes_;

  Node* root_ = nullptr;
  // Read without the lock by EnsureBuilt's first test.
  std::atomic<bool> postponed_{false};
  std::recursive_mutex mutex_;
  ZnUniTable* issueLog_ = nullptr;
  // A route from the root: nodes[i] took decision decisions[i] towards
  // nodes[i + 1]. Inner nodes never change until the tree is destroyed, so
  // a route holds until then. Searches change routes under the lock;
  // insertions are the owner's alone.
  struct Decision {
    double splitValue;
    double margin;
    int splitIndex;
    bool left;
  };
  struct Route {
    std::vector<Decision> decisions;
    std::vector<Node*> nodes;
    // Queries that ended on it since it was made or last cut.
    int served = 0;
    // Bounds within which a location takes every decision of the route
    // with more than boxRadius to spare: a decision's offset grows with
    // the coordinate, so it is checked once at the bound. They hold while
    // boxLength is the number of decisions; boxCoordinates are bounded.
    double low[3], high[3];
    double boxRadius = -1;
    std::size_t boxLength = std::size_t(-1);
    int boxCoordinates = 0;
  };
  static bool InBox(const Route& route, const double* q);
  static void MakeBox(Route& route, double radius);
  static void DropBox(Route& route) {
    route.boxRadius = -1;
    route.boxLength = std::size_t(-1);
  }
  // The routes of recently reached leaves, in a ring; each inner node
  // names the last one that left it on either side. A query leaving the
  // current route takes the one named for its side: ordered data (a grid
  // read row by row) comes back to the leaves of the previous rows, whose
  // fresh descents would cost one cache miss per level.
  static constexpr int kKeptRoutes = 1024;
  std::vector<Route> routes_;
  int currentRoute_ = 0;
  int nextRoute_ = 0;
  // The current route agrees with the query `checked_` up to this depth:
  // the insertion that follows a failed merge search need not check again.
  double checked_[3] = {0, 0, 0};
  std::size_t checkedDepth_ = 0;
  int nodes_ = 0;
  std::size_t itemBytes_ = 0;

 public:
  // Calls visit(ZnPoint*&) for every leaf entry, leaf by leaf in the order
  // of ListInTreeOrder (no entries while the build is postponed). The
  // visitor may re-point an entry at the same point moved to other storage
  // (same id and coordinates), for a caller that relocates point objects.
  template <class Visit>
  void VisitLeafPoints(Visit&& visit) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<Node*> stack;
    if (root_) stack.push_back(root_);
    while (!stack.empty()) {
      Node* node = stack.back();
      stack.pop_back();
      if (node->leaf) {
        for (int i = 0; i < node->count; ++i) visit(node->points[i]);
        continue;
      }
      stack.push_back(node->child[1]);
      stack.push_back(node->child[0]);
    }
  }
};
