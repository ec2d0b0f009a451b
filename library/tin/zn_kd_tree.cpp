#include "tin/zn_kd_tree.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

ZnKdTree::Node* ZnKdTree::NewLeaf() {
  ++nodes_;
  return new Node;
}

void ZnKdTree::DestroyTree(Node* node) {
  if (!node) return;
  DestroyTree(node->left);
  DestroyTree(node->right);
  if (node->items) itemBytes_ -= std::size_t(node->capacity) * sizeof(Item);
  std::free(node->items);
  --nodes_;
  delete node;
}

std::size_t ZnKdTree::GetMemoryUsed() const {
  return sizeof(*this) + StorageSize() + std::size_t(nodes_) * sizeof(Node) + itemBytes_;
}

// ---- insertion ------------------------------------------------------------

int32_t ZnKdTree::InsertOrFind(ZnPoint* p, double radius) {
  SingleLock lock(&mutex_, true);
  EnsureBuilt(radius);
  if (int32_t found = FindWithin(p->x, p->y, p->z, radius, p->GetId())) return found;
  return Insert(p, radius);
}

int32_t ZnKdTree::Insert(ZnPoint* p, double) {
  SingleLock lock(&mutex_, true);
  int32_t slot = AddToFreeSlot(p);
  if (p->GetId() == 0) p->SetId(slot);
  if (!postponed_) InsertIntoTree(p);
  return slot;
}

void ZnKdTree::ReInsert(ZnPoint* p, double) {
  SingleLock lock(&mutex_, true);
  if (!postponed_) InsertIntoTree(p);
}

void ZnKdTree::InsertIntoTree(ZnPoint* p) {
  Item item{{p->x, p->y, p->z}, p};
  Node* node = root_;
  while (!node->leaf)
    node = item.c[node->splitIndex] - node->splitValue < node->margin ? node->left : node->right;
  InsertIntoLeaf(node, item);
}

void ZnKdTree::InsertIntoLeaf(Node* leaf, const Item& item) {
  if (!leaf->items) {
    leaf->capacity = bucketSize_;
    leaf->items = static_cast<Item*>(std::malloc(std::size_t(leaf->capacity) * sizeof(Item)));
    itemBytes_ += std::size_t(leaf->capacity) * sizeof(Item);
  }
  if (leaf->count >= leaf->capacity) {
    SplitLeaf(leaf, item);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (item.c[k] < leaf->min[k]) leaf->min[k] = item.c[k];
    if (item.c[k] > leaf->max[k]) leaf->max[k] = item.c[k];
  }
  leaf->items[leaf->count++] = item;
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
  for (int i = 0; i < leaf->count; ++i) left += leaf->items[i].c[k] - split < margin;
  if (left == 0 || left == leaf->count + 1) {
    // Every item would go to one side (they share the coordinate): the
    // leaf grows instead of splitting.
    int capacity = leaf->capacity * 2;
    auto* grown = static_cast<Item*>(std::realloc(leaf->items, std::size_t(capacity) * sizeof(Item)));
    if (!grown) return;
    itemBytes_ += std::size_t(capacity - leaf->capacity) * sizeof(Item);
    leaf->items = grown;
    leaf->capacity = capacity;
    InsertIntoLeaf(leaf, item);
    return;
  }
  Item* old = leaf->items;
  int oldCount = leaf->count;
  itemBytes_ -= std::size_t(leaf->capacity) * sizeof(Item);
  leaf->leaf = false;
  leaf->splitIndex = uint8_t(k);
  leaf->splitValue = split;
  leaf->margin = margin;
  leaf->items = nullptr;
  leaf->count = leaf->capacity = 0;
  leaf->left = NewLeaf();
  leaf->right = NewLeaf();
  for (int i = 0; i < oldCount; ++i)
    InsertIntoLeaf(old[i].c[k] - split < margin ? leaf->left : leaf->right, old[i]);
  InsertIntoLeaf(v - split < margin ? leaf->left : leaf->right, item);
  std::free(old);
}

// ---- merge search ---------------------------------------------------------

void ZnKdTree::SearchLeaf(const Node* leaf, const double* q, double radius, int32_t skipId,
                          const Item** best, double* best2) const {
  if (q[0] < leaf->min[0] - radius || q[0] > leaf->max[0] + radius ||
      q[1] < leaf->min[1] - radius || q[1] > leaf->max[1] + radius)
    return;
  const int coordinates = ComparedCoordinates();
  const double quarter = radius * radius / 4;
  for (int i = 0; i < leaf->count; ++i) {
    const Item& item = leaf->items[i];
    double dx = item.c[0] - q[0], dy = item.c[1] - q[1];
    double d2 = dx * dx + dy * dy;
    if (coordinates == 3) {
      double dz = item.c[2] - q[2];
      d2 += dz * dz;
    }
    if (d2 >= *best2 || (skipId && item.point->GetId() == skipId)) continue;
    *best = &item;
    *best2 = d2;
    if (d2 < quarter) return;  // close enough: nothing nearer matters for a merge
  }
}

void ZnKdTree::WithinVisit(const Node* node, const double* q, double radius, int32_t skipId,
                           const Item** best, double* best2) const {
  while (!node->leaf) {
    double offset = q[node->splitIndex] - node->splitValue - node->margin;
    const Node* near = offset < 0 ? node->left : node->right;
    // A location within the radius of the routing boundary may have its
    // match on the other side.
    if (std::fabs(offset) <= radius) {
      WithinVisit(near, q, radius, skipId, best, best2);
      if (*best && *best2 < radius * radius / 4) return;
      node = near == node->left ? node->right : node->left;
      continue;
    }
    node = near;
  }
  SearchLeaf(node, q, radius, skipId, best, best2);
}

int32_t ZnKdTree::FindWithin(double x, double y, double z, double radius, int32_t skipId,
                             const Node** leaf, bool suppressReports) {
  SingleLock lock(&mutex_, true);
  EnsureBuilt(radius);
  const double q[3] = {x, y, z};
  if (leaf) {
    const Node* node = root_;
    while (!node->leaf)
      node = q[node->splitIndex] - node->splitValue < node->margin ? node->left : node->right;
    *leaf = node;
  }
  const Item* best = nullptr;
  double best2 = DBL_MAX;
  WithinVisit(root_, q, radius, skipId, &best, &best2);
  if (!best || best2 > radius * radius) return 0;
  const ZnPoint& match = *best->point;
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

void ZnKdTree::ClosestVisit(const Node* node, const double* q, int32_t skipId, const Item** best,
                            double* best2, double* radius) const {
  const int coordinates = ComparedCoordinates();
  if (node->leaf) {
    if (node->count == 0 || BoxDistanceSquared(node, q, coordinates) > *best2) return;
    for (int i = 0; i < node->count; ++i) {
      const Item& item = node->items[i];
      double dx = item.c[0] - q[0];
      double d2 = dx * dx;
      if (d2 > *best2) continue;
      double dy = item.c[1] - q[1];
      d2 += dy * dy;
      if (d2 > *best2) continue;
      if (coordinates == 3) {
        double dz = item.c[2] - q[2];
        d2 += dz * dz;
        if (d2 > *best2) continue;
      }
      if (skipId && item.point->GetId() == skipId) continue;
      if (d2 < *best2 || !*best) {
        *best = &item;
        *best2 = d2;
        *radius = std::sqrt(d2);
      }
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
      ClosestVisit(left ? node->left : node->right, q, skipId, best, best2, radius);
  }
}

int32_t ZnKdTree::FindClosest(double x, double y, double z, int32_t skipId) {
  SingleLock lock(&mutex_, true);
  if (postponed_) {
    ZnConsolePrint("WARNING: Delayed rebuild in FindClosest\n");
    EnsureBuilt(0);
  }
  const double q[3] = {x, y, z};
  const Item* best = nullptr;
  double best2 = kFarSquared, radius = kFarRadius;
  ClosestVisit(root_, q, skipId, &best, &best2, &radius);
  return best ? best->point->GetId() : 0;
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
      const Item& item = node->items[i];
      double d2 = 0;
      for (int k = 0; k < coordinates; ++k) d2 += (item.c[k] - q[k]) * (item.c[k] - q[k]);
      if (d2 >= radius * radius) continue;
      if (limit > 0 && out->CountItems() >= limit) return;
      ZnPoint* p = copy ? static_cast<ZnPoint*>(item.point->Clone()) : item.point;
      out->Insert(p, 0);
    }
    return;
  }
  double boundary = node->splitValue + node->margin;
  double qk = q[node->splitIndex];
  if (qk - radius - boundary < 1e-6)
    NeighborVisit(node->left, q, radius, coordinates, copy, limit, out);
  if (qk + radius - boundary > -1e-6)
    NeighborVisit(node->right, q, radius, coordinates, copy, limit, out);
}

ZnKdTree* ZnKdTree::FindNeighbors(const ZnPoint& p, double radius, bool copy, bool planar,
                                  int limit) {
  SingleLock lock(&mutex_, true);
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
    if (leaf->items[i].point != p) continue;
    leaf->items[i] = leaf->items[--leaf->count];
    return true;
  }
  return false;
}

bool TakeOutAnywhere(ZnKdTree::Node* node, const ZnPoint* p) {
  if (node->leaf) return TakeOut(node, p);
  return TakeOutAnywhere(node->left, p) || TakeOutAnywhere(node->right, p);
}
}  // namespace

void ZnKdTree::RemoveFromTree(int32_t id) {
  SingleLock lock(&mutex_, true);
  const ZnPoint* p = Get(id);
  if (!p || postponed_) return;
  const double q[3] = {p->x, p->y, p->z};
  Node* node = root_;
  while (!node->leaf)
    node = q[node->splitIndex] - node->splitValue < node->margin ? node->left : node->right;
  // A point moved behind the index's back is not where its location says.
  if (!TakeOut(node, p)) TakeOutAnywhere(root_, p);
}

void ZnKdTree::Remove(int32_t id) {
  SingleLock lock(&mutex_, true);
  RemoveFromTree(id);
  ZnTopoList<ZnPoint>::Remove(id, true);
}

void ZnKdTree::SetDelayedBuild(double, bool postpone) {
  SingleLock lock(&mutex_, true);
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
  SingleLock lock(&mutex_, true);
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
    for (int i = 0; i < node->count; ++i) out.Add(node->items[i].point->GetId());
    return;
  }
  CollectLeaves(node->left, out);
  CollectLeaves(node->right, out);
}

void ZnKdTree::ListInTreeOrder(ZnListLong& out) {
  SingleLock lock(&mutex_, true);
  EnsureBuilt(0);
  CollectLeaves(root_, out);
}

void ZnKdTree::ClearAll() {
  SingleLock lock(&mutex_, true);
  DestroyTree(root_);
  Clear();
  root_ = NewLeaf();
  postponed_ = false;
}

void ZnKdTree::AbandonAll() {
  SingleLock lock(&mutex_, true);
  DestroyTree(root_);
  Abandon();
  root_ = NewLeaf();
  postponed_ = false;
}
