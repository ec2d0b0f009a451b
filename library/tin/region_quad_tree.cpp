/*
 * A fixed-capacity index of plan boxes with integer ids, answering which boxes overlap a query
 * box. Entries sit in one preallocated array and are threaded into doubly linked lists on the
 * tree's nodes. A node keeps the entries that straddle its split lines and routes the rest to one
 * of four children, created on demand. A leaf splits only when enough of its entries would move
 * down into at least two quadrants. FindOverlapping fills a results array of the same capacity.
 */
#include "tin/region_quad_tree.h"

#include <algorithm>

#include "qs_string/localisation.h"
#include "tin/console.h"

namespace {
enum { kLeftUpper, kLeftLower, kRightLower, kRightUpper, kStay };

// Which child an entry belongs to, or kStay when it straddles a split line.
int Quadrant(const QuadNode* node, const ZnPlanBox& box) {
  // A box that only touches a split line counts as lying on that side, not as straddling it.
  if (box.maxX <= node->splitX) {
    if (box.minY >= node->splitY) return kLeftUpper;
    if (box.maxY <= node->splitY) return kLeftLower;
    return kStay;
  }
  if (box.minX >= node->splitX) {
    if (box.maxY <= node->splitY) return kRightLower;
    // A box right of splitX that straddles splitY falls through and stays.
    if (box.minY >= node->splitY) return kRightUpper;
  }
  return kStay;
}
}  // namespace

// A negative capacity becomes 0. entries_ is not resized after this, so pointers into it stay
// valid for the tree's life.
RegionQuadTree::RegionQuadTree(int capacity) : capacity_(std::max(capacity, 0)) {
  entries_.resize(std::size_t(capacity_));
  results_.resize(std::size_t(capacity_));
}

RegionQuadTree::~RegionQuadTree() {
  // nodes_ owns every node, so the children need no separate deletion.
  for (QuadNode* node : nodes_) delete node;
}

QuadNode* RegionQuadTree::NewNode() {
  nodes_.push_back(new QuadNode);
  return nodes_.back();
}

std::size_t RegionQuadTree::GetMemoryUsed() const {
  return sizeof(*this) + nodes_.capacity() * sizeof(QuadNode*) + nodes_.size() * sizeof(QuadNode) +
         entries_.capacity() * sizeof(QuadEntry) + results_.capacity() * sizeof(int32_t);
}

bool RegionQuadTree::AddEntry(const ZnPlanBox& box, int32_t id) {
  // When the array is full the entry is dropped and false is returned.
  if (used_ >= capacity_) return false;
  QuadEntry* entry = &entries_[std::size_t(used_++)];
  *entry = QuadEntry{box, id, nullptr, nullptr, nullptr};
  if (!root_) root_ = NewNode();
  Insert(root_, entry);
  return true;
}

void RegionQuadTree::PushHead(QuadNode* node, QuadEntry* entry) {
  entry->node = node;
  entry->previous = nullptr;
  // Insertion at the head takes constant time, and the entry records its owning node.
  entry->next = node->head;
  if (node->head) node->head->previous = entry;
  node->head = entry;
  ++node->count;
}

void RegionQuadTree::Route(QuadNode* node, QuadEntry* entry) {
  int quadrant = Quadrant(node, entry->box);
  if (quadrant == kStay) {
    PushHead(node, entry);
    return;
  }
  // A reference into the children array, so a node created here is stored in place.
  QuadNode*& child = node->children[quadrant];
  if (!child) child = NewNode();
  Insert(child, entry);
}

void RegionQuadTree::Insert(QuadNode* node, QuadEntry* entry) {
  if (node->HasChild()) {
    Route(node, entry);
    return;
  }
  PushHead(node, entry);
  // A split is tried at 101, 201, 301 ... entries.
  if (node->count <= kLeafCapacity || node->count % kLeafCapacity != 1) return;
  TrySplit(node);
}

void RegionQuadTree::TrySplit(QuadNode* node) {
  // The split point is the centre of the extent covering every entry in the leaf.
  ZnPlanBox extent = node->head->box;
  for (QuadEntry* e = node->head->next; e; e = e->next) {
    extent.minX = std::min(extent.minX, e->box.minX);
    extent.minY = std::min(extent.minY, e->box.minY);
    extent.maxX = std::max(extent.maxX, e->box.maxX);
    extent.maxY = std::max(extent.maxY, e->box.maxY);
  }
  node->splitX = (extent.minX + extent.maxX) / 2;
  node->splitY = (extent.minY + extent.maxY) / 2;
  int inside[4] = {0, 0, 0, 0};
  // Counts the entries, from the second in the list onward, that lie strictly on one side of both
  // split lines.
  for (QuadEntry* e = node->head->next; e; e = e->next) {
    bool left = node->splitX > e->box.maxX, right = node->splitX < e->box.minX;
    bool lower = node->splitY > e->box.maxY, upper = node->splitY < e->box.minY;
    if (left && upper) ++inside[kLeftUpper];
    if (left && lower) ++inside[kLeftLower];
    if (right && lower) ++inside[kRightLower];
    if (right && upper) ++inside[kRightUpper];
  }
  int total = inside[0] + inside[1] + inside[2] + inside[3];
  int quadrants = (inside[0] > 0) + (inside[1] > 0) + (inside[2] > 0) + (inside[3] > 0);
  // The split goes ahead only if more than a quarter of the entries would leave, for example at
  // least 26 of 101. Otherwise the node stays a leaf, and its split lines go unused because it has
  // no children.
  if (4 * total <= node->count || quadrants < 2) return;
  QuadEntry* e = node->head;
  node->head = nullptr;
  node->count = 0;
  // The next pointer is saved first because PushHead rewrites e->next; entries that straddle come
  // back onto this node.
  while (e) {
    QuadEntry* next = e->next;
    Route(node, e);
    e = next;
  }
}

int RegionQuadTree::FindOverlapping(const ZnPlanBox& query) {
  int found = 0;
  // The overflow message is reset for each query.
  overflowReported_ = false;
  if (root_) Visit(root_, query, found);
  // found counts every overlap, but the return is clipped to capacity so only stored results are
  // indexed.
  return std::min(found, capacity_);
}

void RegionQuadTree::Visit(const QuadNode* node, const ZnPlanBox& query, int& found) {
  for (const QuadEntry* e = node->head; e; e = e->next) {
    if (!BoxesOverlap(query, e->box)) continue;
    // Overlaps beyond capacity are still counted but not stored.
    if (found < capacity_) {
      results_[std::size_t(found)] = e->id;
    } else if (!overflowReported_) {
      // One line per query: a flood of the same line would bury the rest.
      overflowReported_ = true;
      ZnConsolePrint("%s", Translate("\nQuadTree: out of result space\n"));
    }
    ++found;
  }
  const QuadNode* const* c = node->children;
  // A child is visited only when the query reaches into its quadrant, for example left of splitX
  // and above splitY for the left-upper child.
  if (c[kLeftUpper] && query.minX < node->splitX && query.maxY > node->splitY)
    Visit(c[kLeftUpper], query, found);
  if (c[kLeftLower] && query.minX < node->splitX && query.minY < node->splitY)
    Visit(c[kLeftLower], query, found);
  if (c[kRightLower] && query.maxX > node->splitX && query.minY < node->splitY)
    Visit(c[kRightLower], query, found);
  if (c[kRightUpper] && query.maxX > node->splitX && query.maxY > node->splitY)
    Visit(c[kRightUpper], query, found);
}
