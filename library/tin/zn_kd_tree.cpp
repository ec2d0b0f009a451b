#include "tin/zn_kd_tree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {
constexpr double kFarSquared = 9754610577899710.0;
constexpr double kFarRadius = 98765432.1;
}  // namespace

ZnKdTree::Node::Node() {
  for (int k = 0; k < 3; ++k) {
    min[k] = DBL_MAX;
    max[k] = -DBL_MAX;
  }
}

ZnKdTree::ZnKdTree(int dimensions, int bucketSize) : ZnKdTreeBase(dimensions, bucketSize) {
  root_ = NewLeaf();
}

ZnKdTree::~ZnKdTree() {
  DestroyTree(root_);
  root_ = nullptr;
}

namespace {
constexpr std::size_t kChunkNodes = 1024;
}

ZnKdTree::Node* ZnKdTree::NewLeaf() {
  ++nodes_;
  Node* node;
  if (!spareNodes_.empty()) {
    node = spareNodes_.back();
    spareNodes_.pop_back();
  } else {
    if (chunks_.empty() || chunkUsed_ == kChunkNodes) {
      chunks_.push_back(std::make_unique<Node[]>(kChunkNodes));
      chunkUsed_ = 0;
    }
    node = &chunks_.back()[chunkUsed_++];
  }
  *node = Node();
  return node;
}

void ZnKdTree::DestroyTree(Node* node) {
  ForgetRoute();
  DestroyNodes(node);
}

void ZnKdTree::DestroyNodes(Node* node) {
  if (!node) return;
  DestroyNodes(node->child[0]);
  DestroyNodes(node->child[1]);
  itemBytes_ -= std::size_t(node->capacity) * sizeof(Item);
  std::free(node->c[0]);
  --nodes_;
  node->c[0] = nullptr;
  spareNodes_.push_back(node);
}

std::size_t ZnKdTree::GetMemoryUsed() const {
  return sizeof(*this) + StorageSize() + chunks_.size() * kChunkNodes * sizeof(Node) +
         spareNodes_.capacity() * sizeof(Node*) + itemBytes_ + RouteBytes();
}

std::size_t ZnKdTree::RouteBytes() const {
  std::size_t bytes = routes_.capacity() * sizeof(Route);
  for (const Route& route : routes_)
    bytes += route.decisions.capacity() * sizeof(Decision) + route.nodes.capacity() * sizeof(Node*);
  return bytes;
}

// ---- insertion ------------------------------------------------------------

int32_t ZnKdTree::InsertOrFind(ZnPoint* p, double radius) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  EnsureBuilt(radius);
  if (int32_t found = FindWithin(p->x, p->y, p->z, radius, p->GetId())) return found;
  return Insert(p, radius);
}

// Insertions are made by the owner's thread only, so they take no lock.
int32_t ZnKdTree::Insert(ZnPoint* p, double) {
  int32_t slot = AddToFreeSlot(p);
  if (p->GetId() == 0) p->SetId(slot);
  if (!postponed_) InsertIntoTree(p);
  return slot;
}

void ZnKdTree::ReInsert(ZnPoint* p, double) {
  if (!postponed_) InsertIntoTree(p);
}

void ZnKdTree::InsertIntoTree(ZnPoint* p) {
  Item item{{p->x, p->y, p->z}, p};
  InsertIntoLeaf(RouteToLeaf(item.c), item);
}

ZnKdTree::Node* ZnKdTree::RouteToLeaf(const double* c) {
  MatchRoutes(c, 0, false);
  return routes_[std::size_t(currentRoute_)].nodes.back();
}

void ZnKdTree::ForgetRoute() {
  for (Route& route : routes_) {
    route.decisions.clear();
    route.nodes.clear();
    route.served = 0;
    DropBox(route);
  }
  checkedDepth_ = 0;
}

namespace {
// The coordinate from which on (towards its side) a decision is taken with
// more than `radius` to spare, found by the descent's own arithmetic.
// A bound a little inside the exact one serves as well: the box is only
// ever trusted where the bound itself passed the test.
bool DecisionBound(double splitValue, double margin, bool left, double radius, double* bound) {
  double c = left ? splitValue + margin - radius : splitValue + margin + radius;
  for (int step = 0; step < 8; ++step) {
    double offset = c - splitValue - margin;
    if (left ? offset < -radius : offset > radius) {
      *bound = c;
      return true;
    }
    double nudge = std::fabs(c) * 0x1p-50 + 0x1p-1000;
    c = left ? c - nudge : c + nudge;
  }
  return false;
}
}  // namespace

void ZnKdTree::MakeBox(Route& route, double radius) {
  DropBox(route);
  if (!(radius >= 0)) return;
  int coordinates = 0;
  for (int k = 0; k < 3; ++k) {
    route.low[k] = -HUGE_VAL;
    route.high[k] = HUGE_VAL;
  }
  for (const Decision& d : route.decisions) {
    double bound;
    if (!DecisionBound(d.splitValue, d.margin, d.left, radius, &bound)) return;
    double& side = d.left ? route.high[d.splitIndex] : route.low[d.splitIndex];
    side = d.left ? std::min(side, bound) : std::max(side, bound);
    coordinates = std::max(coordinates, d.splitIndex + 1);
  }
  route.boxCoordinates = coordinates;
  route.boxLength = route.decisions.size();
  route.boxRadius = radius;
}

bool ZnKdTree::InBox(const Route& route, const double* q) {
  for (int k = 0; k < route.boxCoordinates; ++k)
    if (!(route.low[k] <= q[k] && q[k] <= route.high[k])) return false;
  return true;
}

std::size_t ZnKdTree::MatchRoutes(const double* q, double radius, bool searching) {
  // One route until one is kept: scattered data never needs the ring.
  if (routes_.empty()) routes_.resize(1);
  Route* route = &routes_[std::size_t(currentRoute_)];
  std::size_t depth = 0;
  bool again = false;
  if (route->nodes.empty() || route->nodes[0] != root_) {
    ForgetRoute();
    route->nodes.push_back(root_);
  } else if (!searching && q[0] == checked_[0] && q[1] == checked_[1] && q[2] == checked_[2]) {
    depth = std::min(checkedDepth_, route->decisions.size());
    again = true;
  }
  checkedDepth_ = 0;
  // Inside the route's box every decision holds with room to spare, for a
  // search (which branches only within its radius of a boundary) as well
  // as for an insertion.
  if (depth == 0 && route->boxRadius >= (searching ? radius : 0) && route->boxLength == route->decisions.size() &&
      InBox(*route, q))
    depth = route->decisions.size();
  // Every descent's own test at each node, from the flat copies. offset < 0
  // is the insertion's routing test (c - s < m) too: a difference of two
  // doubles rounds to a value of its own sign.
  for (;;) {
    const std::size_t length = route->decisions.size();
    for (; depth < length; ++depth) {
      const Decision& d = route->decisions[depth];
      double offset = q[d.splitIndex] - d.splitValue - d.margin;
      if (searching && std::fabs(offset) <= radius) {
        currentRoute_ = int(route - routes_.data());
        ++route->served;
        return depth;
      }
      if ((offset < 0) != d.left) break;
    }
    if (depth == length) break;
    // The query leaves this route at node n. A route that served three
    // queries or more is kept, and n names it for its side (scattered data,
    // searched once or twice in a place, keeps next to none); the route n
    // names for the other side, if still there, carries on.
    Node* n = route->nodes[depth];
    const bool routeLeft = route->decisions[depth].left;
    const int self = int(route - routes_.data());
    const bool keep = route->served > 2;
    if (keep && routes_.size() < std::size_t(kKeptRoutes)) {
      routes_.resize(kKeptRoutes);
      route = &routes_[std::size_t(self)];
    }
    if (keep) n->lastRoute[!routeLeft] = uint16_t(self);
    if (uint16_t kept = n->lastRoute[routeLeft]; kept < routes_.size()) {
      Route* other = &routes_[kept];
      if (other->decisions.size() > depth && other->nodes[depth] == n &&
          other->decisions[depth].left != routeLeft) {
        route = other;
        ++depth;
        continue;
      }
    }
    if (keep) {
      // A new route in the oldest slot, from this one's shared part.
      int fresh = nextRoute_ == self ? (nextRoute_ + 1) % kKeptRoutes : nextRoute_;
      nextRoute_ = (fresh + 1) % kKeptRoutes;
      Route* made = &routes_[std::size_t(fresh)];
      made->decisions.assign(route->decisions.begin(), route->decisions.begin() + std::ptrdiff_t(depth));
      made->nodes.assign(route->nodes.begin(), route->nodes.begin() + std::ptrdiff_t(depth) + 1);
      route = made;
    } else {
      route->decisions.resize(depth);
      route->nodes.resize(depth + 1);
    }
    route->served = 0;
    DropBox(*route);
    break;
  }
  currentRoute_ = int(route - routes_.data());
  // The insertion of a location just searched for is no new query.
  if (!again) ++route->served;
  // The rest is a descent, which extends the route.
  Node* node = route->nodes.back();
  while (!node->leaf) {
    double offset = q[node->splitIndex] - node->splitValue - node->margin;
    if (searching && std::fabs(offset) <= radius) break;
    bool left = offset < 0;
    route->decisions.push_back(Decision{node->splitValue, node->margin, node->splitIndex, left});
    node = node->child[!left];
    route->nodes.push_back(node);
  }
  // A route that serves a third search gets a box for the ones to come
  // (scattered searches come in ones and twos: an insertion and a check).
  if (searching && node->leaf && route->served > 2 &&
      !(route->boxRadius >= radius && route->boxLength == route->decisions.size()))
    MakeBox(*route, radius);
  return route->decisions.size();
}

void ZnKdTree::Reserve(Node* leaf, int capacity) {
  auto* block = static_cast<char*>(std::malloc(std::size_t(capacity) * sizeof(Item)));
  if (!block) return;
  double* c[3];
  for (int k = 0; k < 3; ++k) c[k] = reinterpret_cast<double*>(block) + std::size_t(k) * capacity;
  auto** points = reinterpret_cast<ZnPoint**>(block + 3 * sizeof(double) * std::size_t(capacity));
  for (int k = 0; k < 3; ++k)
    if (leaf->count) std::memcpy(c[k], leaf->c[k], sizeof(double) * std::size_t(leaf->count));
  if (leaf->count) std::memcpy(points, leaf->points, sizeof(ZnPoint*) * std::size_t(leaf->count));
  std::free(leaf->c[0]);
  itemBytes_ += std::size_t(capacity - leaf->capacity) * sizeof(Item);
  for (int k = 0; k < 3; ++k) leaf->c[k] = c[k];
  leaf->points = points;
  leaf->capacity = capacity;
}

namespace {
// Opens entry `at` of a leaf with room for one more.
void ShiftUp(ZnKdTree::Node* leaf, int at) {
  std::size_t moved = std::size_t(leaf->count - at);
  if (!moved) return;
  for (int k = 0; k < 3; ++k) std::memmove(leaf->c[k] + at + 1, leaf->c[k] + at, moved * sizeof(double));
  std::memmove(leaf->points + at + 1, leaf->points + at, moved * sizeof(ZnPoint*));
}

// Closes entry `at`.
void ShiftDown(ZnKdTree::Node* leaf, int at) {
  std::size_t moved = std::size_t(leaf->count - at - 1);
  for (int k = 0; k < 3; ++k) std::memmove(leaf->c[k] + at, leaf->c[k] + at + 1, moved * sizeof(double));
  std::memmove(leaf->points + at, leaf->points + at + 1, moved * sizeof(ZnPoint*));
  --leaf->count;
}
}  // namespace

void ZnKdTree::InsertIntoLeaf(Node* leaf, const Item& item) {
  if (!leaf->points) Reserve(leaf, bucketSize_);
  if (leaf->count >= leaf->capacity) {
    SplitLeaf(leaf, item);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (item.c[k] < leaf->min[k]) leaf->min[k] = item.c[k];
    if (item.c[k] > leaf->max[k]) leaf->max[k] = item.c[k];
  }
  // Entries stay in x order, so that a search reads only the stretch of
  // the leaf near its location.
  int at = int(std::upper_bound(leaf->c[0], leaf->c[0] + leaf->count, item.c[0]) - leaf->c[0]);
  ShiftUp(leaf, at);
  leaf->Put(at, item);
  ++leaf->count;
}

void ZnKdTree::SplitLeaf(Node* leaf, const Item& item) {
  if (!fixedBucket_) {
    double b = bucketSize_;
    if (b * b * b < double(CountItems())) bucketSize_ = int(bucketSize_ * 1.5);
  }
  int k = 0;
  for (int c = 1; c < ComparedCoordinates(); ++c)
    if (leaf->max[c] - leaf->min[c] > leaf->max[k] - leaf->min[k]) k = c;
  double lo = leaf->min[k], hi = leaf->max[k];
  double margin = 1e-6 * (hi - lo);
  if (margin < 1e-6) margin = 1e-6;
  double split = (lo + hi) / 2;
  double v = item.c[k];
  if (v > hi + 2 * margin) {
    split = (hi + v) / 2;
  } else if (v < lo - 2 * margin) {
    split = (lo + v) / 2;
  }
  int left = v - split < margin;
  for (int i = 0; i < leaf->count; ++i) left += leaf->c[k][i] - split < margin;
  if (left == 0 || left == leaf->count + 1) {
    // Every item would go to one side (they share the coordinate): the
    // leaf grows instead of splitting.
    int capacity = leaf->capacity * 2;
    Reserve(leaf, capacity);
    if (leaf->capacity != capacity) return;
    InsertIntoLeaf(leaf, item);
    return;
  }
  leaf->leaf = false;
  leaf->splitIndex = uint8_t(k);
  leaf->splitValue = split;
  leaf->margin = margin;
  leaf->child[0] = NewLeaf();
  leaf->child[1] = NewLeaf();
  for (int i = 0; i < leaf->count; ++i) {
    Item old = leaf->Entry(i);
    InsertIntoLeaf(old.c[k] - split < margin ? leaf->child[0] : leaf->child[1], old);
  }
  InsertIntoLeaf(v - split < margin ? leaf->child[0] : leaf->child[1], item);
  itemBytes_ -= std::size_t(leaf->capacity) * sizeof(Item);
  std::free(leaf->c[0]);
  leaf->c[0] = leaf->c[1] = leaf->c[2] = nullptr;
  leaf->points = nullptr;
  leaf->count = leaf->capacity = 0;
}

// ---- merge search ---------------------------------------------------------

void ZnKdTree::SearchLeaf(const Node* leaf, const double* q, double radius, int32_t skipId,
                          ZnPoint** best, double* best2) const {
  if (q[0] < leaf->min[0] - radius || q[0] > leaf->max[0] + radius ||
      q[1] < leaf->min[1] - radius || q[1] > leaf->max[1] + radius)
    return;
  const bool spatial = ComparedCoordinates() == 3;
  const double quarter = radius * radius / 4;
  const double *xs = leaf->c[0], *ys = leaf->c[1], *zs = leaf->c[2];
  // Only entries within the radius in x can match.
  int i = int(std::lower_bound(xs, xs + leaf->count, q[0] - radius) - xs);
  for (; i < leaf->count && xs[i] <= q[0] + radius; ++i) {
    double dx = xs[i] - q[0], dy = ys[i] - q[1];
    double d2 = dx * dx + dy * dy;
    if (spatial) d2 += (zs[i] - q[2]) * (zs[i] - q[2]);
    if (d2 >= *best2) continue;
    if (skipId && leaf->points[i]->GetId() == skipId) continue;
    *best = leaf->points[i];
    *best2 = d2;
    if (d2 < quarter) return;  // close enough: nothing nearer matters for a merge
  }
}

void ZnKdTree::WithinVisit(const Node* node, const double* q, double radius, int32_t skipId,
                           ZnPoint** best, double* best2) const {
  while (!node->leaf) {
    double offset = q[node->splitIndex] - node->splitValue - node->margin;
    const bool nearLeft = offset < 0;
    const Node* near = node->child[!nearLeft];
    // A location within the radius of the routing boundary may have its
    // match on the other side.
    if (std::fabs(offset) <= radius) {
      WithinVisit(near, q, radius, skipId, best, best2);
      if (*best && *best2 < radius * radius / 4) return;
      node = node->child[nearLeft];
      continue;
    }
    node = near;
  }
  SearchLeaf(node, q, radius, skipId, best, best2);
}

const ZnKdTree::Node* ZnKdTree::FollowRoute(const double* q, double radius) {
  std::size_t depth = MatchRoutes(q, radius, true);
  // The insertion of this very location may skip what was checked here.
  std::copy(q, q + 3, checked_);
  checkedDepth_ = depth;
  return routes_[std::size_t(currentRoute_)].nodes[depth];
}

int32_t ZnKdTree::FindWithin(double x, double y, double z, double radius, int32_t skipId,
                             const Node** leaf, bool suppressReports) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  EnsureBuilt(radius);
  const double q[3] = {x, y, z};
  if (leaf) {
    const Node* node = root_;
    while (!node->leaf)
      node = q[node->splitIndex] - node->splitValue < node->margin ? node->child[0] : node->child[1];
    *leaf = node;
  }
  ZnPoint* best = nullptr;
  double best2 = DBL_MAX;
  // A merge search usually follows an insertion nearby, and the insertion
  // of the point searched for usually follows it: the visit starts where
  // it would first branch, and its single path is kept as the route.
  WithinVisit(FollowRoute(q, radius), q, radius, skipId, &best, &best2);
  if (!best || best2 > radius * radius) return 0;
  const ZnPoint& match = *best;
  if (std::fabs(match.x - x) > radius || std::fabs(match.y - y) > radius) return 0;
  if (std::fabs(match.z - z) > radius) {
    if (!planar_) return 0;
    if (!suppressReports && !suppressReports_) ReportVerticalEdge(q, match);
  }
  return match.GetId();
}

int32_t ZnKdTree::FindWithin(const ZnPoint& p, double radius, const Node** leaf,
                             bool suppressReports) {
  return FindWithin(p.x, p.y, p.z, radius, p.GetId(), leaf, suppressReports);
}

void ZnKdTree::ReportVerticalEdge(const double* q, const ZnPoint& match) const {
  double delta = std::fabs(match.z - q[2]);
  if (issueLog_) {
    auto* record = new ZnUniRecord;
    record->AddValue("type", "vert_edge", 0, nullptr);
    record->AddDouble("point1[0]", q[0], 0, nullptr);
    record->AddDouble("point1[1]", q[1], 0, nullptr);
    record->AddDouble("point1[2]", q[2], 0, nullptr);
    record->AddDouble("delta_elev", delta, 0, nullptr);
    issueLog_->AddRecord(record);
    return;
  }
  if (delta > 1e-4)
    ZnConsolePrint(Translate("Found and eliminated a vertical edge of length %.6f at (%.5f,%.5f)\n"),
                   delta, q[0], q[1]);
}

// ---- nearest and radius searches ------------------------------------------

namespace {
// Squared distance from q to a leaf's extent over the compared coordinates.
double BoxDistanceSquared(const ZnKdTree::Node* leaf, const double* q, int coordinates) {
  double d2 = 0;
  for (int k = 0; k < coordinates; ++k) {
    double d = 0;
    if (q[k] < leaf->min[k]) d = leaf->min[k] - q[k];
    else if (q[k] > leaf->max[k]) d = q[k] - leaf->max[k];
    d2 += d * d;
  }
  return d2;
}
}  // namespace

void ZnKdTree::ClosestVisit(const Node* node, const double* q, int32_t skipId, ZnPoint** best,
                            double* best2, double* radius) const {
  const int coordinates = ComparedCoordinates();
  if (node->leaf) {
    if (node->count == 0 || BoxDistanceSquared(node, q, coordinates) > *best2) return;
    const double *xs = node->c[0], *ys = node->c[1], *zs = node->c[2];
    const double qx = q[0], qy = q[1], qz = q[2];
    double limit = *best2;
    bool improved = false;
    auto consider = [&](int i, double dx) {
      double dy = ys[i] - qy;
      double d2 = dx * dx + dy * dy;
      if (coordinates == 3) d2 += (zs[i] - qz) * (zs[i] - qz);
      if (d2 > limit || (d2 == limit && *best)) return;
      if (skipId && node->points[i]->GetId() == skipId) return;
      *best = node->points[i];
      limit = d2;
      improved = true;
    };
    // Outward from q's place in x order, until x alone is too far.
    int start = int(std::lower_bound(xs, xs + node->count, qx) - xs);
    for (int i = start; i < node->count; ++i) {
      double dx = xs[i] - qx;
      if (dx * dx > limit) break;
      consider(i, dx);
    }
    for (int i = start - 1; i >= 0; --i) {
      double dx = xs[i] - qx;
      if (dx * dx > limit) break;
      consider(i, dx);
    }
    if (improved) {
      *best2 = limit;
      *radius = std::sqrt(limit);
    }
    return;
  }
  // The side holding q first: the best distance shrinks sooner.
  double boundary = node->splitValue + node->margin;
  double qk = q[node->splitIndex];
  bool leftFirst = qk < boundary;
  for (int pass = 0; pass < 2; ++pass) {
    bool left = (pass == 0) == leftFirst;
    if (left ? qk - *radius - boundary < 1e-6 : qk + *radius - boundary > -1e-6)
      ClosestVisit(left ? node->child[0] : node->child[1], q, skipId, best, best2, radius);
  }
}

int32_t ZnKdTree::FindClosest(double x, double y, double z, int32_t skipId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (postponed_) {
    ZnConsolePrint("WARNING: Delayed rebuild in FindClosest\n");
    EnsureBuilt(0);
  }
  const double q[3] = {x, y, z};
  ZnPoint* best = nullptr;
  double best2 = kFarSquared, radius = kFarRadius;
  ClosestVisit(root_, q, skipId, &best, &best2, &radius);
  return best ? best->GetId() : 0;
}

int32_t ZnKdTree::FindClosest(int32_t id) {
  const ZnPoint* p = Get(id);
  if (!p) return 0;
  return FindClosest(p->x, p->y, p->z, id);
}

void ZnKdTree::NeighborVisit(const Node* node, const double* q, double radius, int coordinates,
                             bool copy, int limit, ZnKdTree* out) const {
  if (limit > 0 && out->CountItems() >= limit) return;
  if (node->leaf) {
    if (node->count == 0 || BoxDistanceSquared(node, q, coordinates) >= radius * radius) return;
    for (int i = 0; i < node->count; ++i) {
      double d2 = 0;
      for (int k = 0; k < coordinates; ++k) d2 += (node->c[k][i] - q[k]) * (node->c[k][i] - q[k]);
      if (d2 >= radius * radius) continue;
      if (limit > 0 && out->CountItems() >= limit) return;
      ZnPoint* p = copy ? static_cast<ZnPoint*>(node->points[i]->Clone()) : node->points[i];
      out->Insert(p, 0);
    }
    return;
  }
  double boundary = node->splitValue + node->margin;
  double qk = q[node->splitIndex];
  if (qk - radius - boundary < 1e-6)
    NeighborVisit(node->child[0], q, radius, coordinates, copy, limit, out);
  if (qk + radius - boundary > -1e-6)
    NeighborVisit(node->child[1], q, radius, coordinates, copy, limit, out);
}

ZnKdTree* ZnKdTree::FindNeighbors(const ZnPoint& p, double radius, bool copy, bool planar,
                                  int limit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (postponed_) {
    ZnConsolePrint("WARNING: Delayed rebuild in FindNeighbors\n");
    EnsureBuilt(0);
  }
  auto* out = new ZnKdTree(dimensions_, bucketSize_);
  out->SetPlanar(planar_);
  const double q[3] = {p.x, p.y, p.z};
  NeighborVisit(root_, q, radius, planar ? 2 : dimensions_, copy, limit, out);
  return out;
}

double ZnKdTree::Distance(const ZnPoint* a, const ZnPoint* b, double bound) const {
  if (!a || !b) return kNoValue;
  const double pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
  double d2 = 0;
  for (int k = 0; k < ComparedCoordinates(); ++k) {
    d2 += (pa[k] - pb[k]) * (pa[k] - pb[k]);
    if (bound > 0 && d2 > bound) break;
  }
  return d2;
}

// ---- removal, building, order ---------------------------------------------

namespace {
bool TakeOut(ZnKdTree::Node* leaf, const ZnPoint* p) {
  for (int i = 0; i < leaf->count; ++i) {
    if (leaf->points[i] != p) continue;
    ShiftDown(leaf, i);
    return true;
  }
  return false;
}

bool TakeOutAnywhere(ZnKdTree::Node* node, const ZnPoint* p) {
  if (node->leaf) return TakeOut(node, p);
  return TakeOutAnywhere(node->child[0], p) || TakeOutAnywhere(node->child[1], p);
}
}  // namespace

void ZnKdTree::RemoveFromTree(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ZnPoint* p = Get(id);
  if (!p || postponed_) return;
  const double q[3] = {p->x, p->y, p->z};
  Node* node = root_;
  while (!node->leaf)
    node = q[node->splitIndex] - node->splitValue < node->margin ? node->child[0] : node->child[1];
  // A point moved behind the index's back is not where its location says.
  if (!TakeOut(node, p)) TakeOutAnywhere(root_, p);
}

void ZnKdTree::Remove(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RemoveFromTree(id);
  ZnTopoList<ZnPoint>::Remove(id, true);
}

void ZnKdTree::SetDelayedBuild(double, bool postpone) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  DestroyTree(root_);
  root_ = NewLeaf();
  postponed_ = postpone;
  if (postpone) return;
  // Every listed point is entered, duplicates included, so that each stays
  // findable and removable.
  for (int id = Next(0); id; id = Next(id)) InsertIntoTree(Get(id));
}

void ZnKdTree::EnsureBuilt(double) {
  if (!postponed_) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!postponed_) return;
  postponed_ = false;
  for (int id = Next(0); id; id = Next(id)) InsertIntoTree(Get(id));
}

bool ZnKdTree::SetBucketSize(int size, bool fixed) {
  if (size > 0) bucketSize_ = size;
  fixedBucket_ = fixed;
  return !fixedBucket_;
}

void ZnKdTree::SetPlanar(bool planar) {
  if (planar == planar_) return;
  planar_ = planar;
  // Splits made for the other mode may use a coordinate this mode ignores.
  if (root_ && !root_->leaf) SetDelayedBuild(0, postponed_);
}

void ZnKdTree::CollectLeaves(const Node* node, ZnListLong& out) const {
  if (node->leaf) {
    for (int i = 0; i < node->count; ++i) out.Add(node->points[i]->GetId());
    return;
  }
  CollectLeaves(node->child[0], out);
  CollectLeaves(node->child[1], out);
}

void ZnKdTree::ListInTreeOrder(ZnListLong& out) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  EnsureBuilt(0);
  CollectLeaves(root_, out);
}

void ZnKdTree::ReleaseNodes() {
  DestroyTree(root_);
  spareNodes_.clear();
  spareNodes_.shrink_to_fit();
  chunks_.clear();
  chunkUsed_ = 0;
}

void ZnKdTree::ClearAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ReleaseNodes();
  Clear();
  root_ = NewLeaf();
  postponed_ = false;
}

void ZnKdTree::AbandonAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ReleaseNodes();
  Abandon();
  root_ = NewLeaf();
  postponed_ = false;
}
