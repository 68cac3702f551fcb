#include "platform/core/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "platform/core/SceneObject.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Scene.h"
#include "platform/core/Workers.h"

namespace cb {

namespace {

constexpr std::uint32_t kLeafSize = 8;
constexpr std::size_t kListLimit = 32;
// A refit keeps the tree's shape, which suits the objects less as they walk on: after this many
// a full rebuild sorts them out again (at 50 physics steps a second, well under a second).
constexpr int kRefitLimit = 16;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Changes the journal holds: the units' turns in a frame see a few deaths; a physics step that
// moves them all fills it at once, and then the answers ahead are worked out again.
constexpr std::size_t kJournalLimit = 64;
// Askers of answerAhead a worker takes at a time.
constexpr int kAskerGrain = 256;
/// Listed objects a worker looks up at a time in a refit.
constexpr int kRefitGrain = 512;
/// Moved objects a worker marks at a time in movedInTurn().
constexpr int kMovedStretch = 512;
/// Objects of a tag a worker gathers at a time in a rebuild.
constexpr int kGatherStretch = 1024;
/// A rebuild on the workers splits the entries on this thread until no part holds more than this
/// many, and builds the parts' trees side by side.
constexpr std::uint32_t kSubtreeSpan = 1024;

/// The pairs a tree over n entries holds: median splits down to leaves of kLeafSize.
std::uint32_t pairsFor(std::uint32_t n) { return n <= kLeafSize ? 0 : 1 + pairsFor(n / 2) + pairsFor(n - n / 2); }

/// The squared distance from a point to a node's box, shrunk a hair so that rounding in
/// glm::distance (which may come out a few ulps below the exact value) can never prune an object
/// that would win: a box is pruned when this exceeds reach(d) for the distance d to beat, which
/// is sqrt(box distance)·(1 - 1e-5) > d + 1e-5 without a square root per box.
/// A box with non-finite corners gives NaN or 0, which prunes nothing.
constexpr float kShrink = (1.f - 1e-5f) * (1.f - 1e-5f);
inline float lowerBound(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
  const glm::vec3 d = glm::max(glm::max(lo - p, p - hi), glm::vec3(0.f));
  return glm::dot(d, d) * kShrink;
}
/// lowerBound() of both boxes of a pair of children, a lane each, with the same operations in the
/// same order (glm::max(x, y) is y when x < y, else x, as _mm_max_ps(y, x) is), so the same floats.
template <class Pair>
inline void lowerBounds(const glm::vec3& p, const Pair& k, float out[2]) {
#ifdef __SSE2__
  const auto axis = [&](int a, float at) {
    const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(k.lo[a])));
    const __m128 hi = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(k.hi[a])));
    const __m128 pa = _mm_set1_ps(at);
    const __m128 d = _mm_max_ps(_mm_sub_ps(pa, hi), _mm_sub_ps(lo, pa));
    return _mm_max_ps(_mm_setzero_ps(), d);
  };
  const __m128 dx = axis(0, p.x), dy = axis(1, p.y), dz = axis(2, p.z);
  const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
  _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_mul_ps(dot, _mm_set1_ps(kShrink)));
#else
  for (int c = 0; c < 2; ++c) out[c] = lowerBound(p, k.low(c), k.high(c));
#endif
}
float reach(float distance) {
  const float r = std::max(distance, 0.f) + 1e-5f;
  return r * r;
}

/// A search's own stack of nodes still to visit holds at most this many: a visit pops one node and
/// pushes at most its two children, so the stack never holds more than the tree's depth plus one;
/// median splits of leaves of kLeafSize keep the depth under 64 for any number of objects that
/// fits in memory.
constexpr std::size_t kStackSize = 64;

}  // namespace

// Bookkeeping -----------------------------------------------------------------

const SpatialIndex::Slot SpatialIndex::kNoSlot{};

/// A node still to visit in a nearest search, with its bound: no object below lies nearer than
/// this (squared, shrunk; see lowerBound).
struct SpatialIndex::StackItem {
  Node node;
  float bound;
};

SpatialIndex::Slot& SpatialIndex::slot(SceneObject& o) {
  if (o.spatialSlot_ < 0) {
    if (freeSlots_.empty()) {
      o.spatialSlot_ = std::int32_t(slots_.size());
      slots_.emplace_back();
      aheadBySlot_.emplace_back();
    } else {
      o.spatialSlot_ = freeSlots_.back();
      freeSlots_.pop_back();
      slots_[std::size_t(o.spatialSlot_)] = Slot{};
      aheadBySlot_[std::size_t(o.spatialSlot_)] = Ahead{};
    }
  }
  return slots_[std::size_t(o.spatialSlot_)];
}

const SpatialIndex::Slot& SpatialIndex::slotOf(const SceneObject& o) const {
  return o.spatialSlot_ < 0 ? kNoSlot : slots_[std::size_t(o.spatialSlot_)];
}

SpatialIndex::Group* SpatialIndex::group(std::string_view tag) {
  for (const std::int32_t r : recent_)
    if (r >= 0 && groups_[std::size_t(r)].tag == tag) return &groups_[std::size_t(r)];
  if (auto it = ids_.find(tag); it != ids_.end()) {
    recent_[1] = recent_[0];
    recent_[0] = it->second;
    return &groups_[std::size_t(it->second)];
  }
  const std::string key(tag);
  const auto id = std::int32_t(groups_.size());
  ids_.emplace(key, id);
  groups_.emplace_back();
  groups_.back().tag = key;
  // Everything that already carries the tag belongs to the group from now on.
  if (const auto* list = scene_.tagList(key))
    for (SceneObject* o : *list) setGroup(*o, id);
  return &groups_.back();
}

void SpatialIndex::setGroup(SceneObject& o, std::int32_t id) {
  if (id < 0 && o.spatialSlot_ < 0) return;
  Slot& s = slot(o);
  const bool was = s.group >= 0, is = id >= 0;
  s.group = id;
  if (was != is)
    for (SceneObject* a = o.parent_; a; a = a->parent_) slot(*a).trackedBelow += is ? 1 : -1;
}

void SpatialIndex::voidEntry(SceneObject& o) {
  if (o.spatialSlot_ < 0) return;
  Slot& s = slots_[std::size_t(o.spatialSlot_)];
  if (s.entry < 0) return;
  Group& g = groups_[std::size_t(s.group)];
  g.entries[std::size_t(s.entry)].object = nullptr;
  ++g.voided;
  s.entry = -1;
}

bool SpatialIndex::claimListing(Slot& s, std::int32_t id, const Group& g) {
  if (pendingIn(s, id, g)) return false;
  s.pendingGroup = id;
  s.pendingEpoch = g.epoch;
  s.held = true;
  ++s.pendingStamp;
  return true;
}

bool SpatialIndex::pendingIn(const Slot& s, std::int32_t id, const Group& g) {
  return s.pendingGroup == id && s.pendingEpoch == g.epoch;
}

bool SpatialIndex::current(const Group::Listed& l, std::int32_t id, const Group& g) const {
  const SceneObject& o = *l.object;
  const Slot& s = slotOf(o);
  return s.group == id && !o.destroyed_ && o.activeInTree_ && pendingIn(s, id, g) && s.pendingStamp == l.stamp;
}

void SpatialIndex::markPending(std::int32_t id, Group& g, SceneObject& o) {
  voidEntry(o);
  Slot& s = slot(o);
  if (claimListing(s, id, g)) g.pending.push_back({&o, s.pendingStamp});
}

void SpatialIndex::note(const SceneObject& o, std::int32_t id, bool arrival) {
  if (journalNumber_ == 0 || journalFull_) return;
  if (journal_.size() == kJournalLimit) {
    journalFull_ = true;
    return;
  }
  journal_.push_back({&o, arrival ? o.transform.position() : glm::vec3(0.f), id, arrival});
}

void SpatialIndex::tagIndexed(SceneObject& o) {
  auto it = ids_.find(*o.tag_);
  if (it == ids_.end()) return;
  setGroup(o, it->second);
  markPending(it->second, groups_[std::size_t(it->second)], o);
  note(o, it->second, true);
}

void SpatialIndex::tagUnindexed(SceneObject& o, const std::string&) {
  const std::int32_t id = slotOf(o).group;
  if (id < 0) return;
  note(o, id, false);
  voidEntry(o);
  setGroup(o, -1);
}

void SpatialIndex::activationChanged(SceneObject& o) {
  const std::int32_t id = slotOf(o).group;
  if (id < 0) return;
  note(o, id, o.activeInTree_);
  // The tree holds only active objects: one that wakes up is looked at through the list.
  if (o.activeInTree_)
    markPending(id, groups_[std::size_t(id)], o);
  else
    voidEntry(o);
}

void SpatialIndex::destroyed(SceneObject& o) {
  const std::int32_t id = slotOf(o).group;
  if (id < 0) return;
  note(o, id, false);
  voidEntry(o);
}

void SpatialIndex::moved(SceneObject& o, bool self) {
  const Slot& s = slotOf(o);
  if (self && s.group >= 0) {
    note(o, s.group, true);
    markPending(s.group, groups_[std::size_t(s.group)], o);
  }
  // Descendants move along; only those with indexed objects below need telling.
  if (slotOf(o).trackedBelow > 0)
    for (SceneObject* c : o.children_) c->moved(true);
}

void SpatialIndex::movedInTurn(std::span<SceneObject* const> objects) {
  // 1. The journal in turn, as moved() writes it: it is full after a few dozen changes.
  for (SceneObject* o : objects) {
    if (journalNumber_ == 0 || journalFull_) break;
    if (o && slotOf(*o).group >= 0) note(*o, slotOf(*o).group, true);
  }
  // 2. On the workers, a stretch of the objects at a time. An object with a tree entry takes its
  //    new place there at once (each writes only its own entry), and its group's boxes are
  //    fitted again at the next query, as a refit would; any other takes a place on its group's
  //    list of recent changes, as in markPending(). What a stretch adds to the groups is kept
  //    aside, and the stretches are joined in order.
  const int n = int(objects.size());
  const int stretches = (n + kMovedStretch - 1) / kMovedStretch;
  if (marks_.size() < std::size_t(stretches)) marks_.resize(std::size_t(stretches));
  workers::parallelFor(stretches, 1, [&](int b, int e) {
    for (int c = b; c < e; ++c) {
      Marks& mk = marks_[std::size_t(c)];
      mk.pending.clear();
      mk.placed.assign(groups_.size(), 0);
      for (int k = c * kMovedStretch; k < std::min(n, (c + 1) * kMovedStretch); ++k) {
        SceneObject* o = objects[std::size_t(k)];
        if (!o || o->spatialSlot_ < 0) continue;
        Slot& s = slots_[std::size_t(o->spatialSlot_)];
        if (s.group < 0) continue;
        if (s.entry >= 0) {
          groups_[std::size_t(s.group)].entries[std::size_t(s.entry)].position = o->transform.position();
          mk.placed[std::size_t(s.group)] = 1;
        } else if (claimListing(s, s.group, groups_[std::size_t(s.group)])) {
          mk.pending.push_back({s.group, {o, s.pendingStamp}});
        }
      }
    }
  });
  for (int c = 0; c < stretches; ++c) {
    const Marks& mk = marks_[std::size_t(c)];
    for (const auto& [id, listed] : mk.pending) groups_[std::size_t(id)].pending.push_back(listed);
    for (std::size_t id = 0; id < mk.placed.size(); ++id)
      if (mk.placed[id]) groups_[id].unfitted = true;
  }
}

void SpatialIndex::parentChanged(SceneObject& o, SceneObject* oldParent) {
  const Slot& s = slotOf(o);
  const std::int32_t amount = (s.group >= 0 ? 1 : 0) + s.trackedBelow;
  if (amount == 0) return;
  for (SceneObject* a = oldParent; a; a = a->parent_) slot(*a).trackedBelow -= amount;
  for (SceneObject* a = o.parent_; a; a = a->parent_) slot(*a).trackedBelow += amount;
  o.moved(true);
}

void SpatialIndex::objectFreed(SceneObject& o) {
  if (o.spatialSlot_ < 0) return;
  if (slotOf(o).group >= 0) {
    note(o, slotOf(o).group, false);
    voidEntry(o);
    setGroup(o, -1);
  }
  // A list may still point at it: rebuild from the scene's lists before the next query.
  if (slotOf(o).held)
    for (Group& g : groups_) g.dirty = true;
  freeSlots_.push_back(o.spatialSlot_);
  o.spatialSlot_ = -1;
}

// Tree ------------------------------------------------------------------------

void SpatialIndex::refresh(std::int32_t id, Group& g) {
  // Every query scans the whole list, so a list longer than a few dozen costs more over a frame of
  // queries than one rebuild; voided entries only cost skipping.
  // A list that grew because objects moved (a physics step) is folded back into the tree
  // without sorting it again, which also fills the entries their moves voided; what is still
  // too much after that rebuilds.
  // Entries that took new places in bulk only need their boxes fitted again.
  if (!g.dirty && (g.pending.size() > kListLimit || g.unfitted) && g.refits < kRefitLimit) refit(id, g);
  if (g.dirty || g.unfitted || g.pending.size() > kListLimit || g.voided > g.entries.size() / 2) rebuild(g);
}

bool SpatialIndex::refit(std::int32_t id, Group& g) {
  if (g.pending.size() > kListLimit && !putBack(id, g)) return false;
  // Boxes from the leaves up (a node's children come after it); a void entry counts for nothing,
  // and a box with no live entry is empty (infinitely far from every point).
  for (std::size_t i = g.pairs.size(); i-- > 0;) fitPair(g, g.pairs[i]);
  g.unfitted = false;
  ++g.refits;
  ++refits_;
  return true;
}

bool SpatialIndex::putBack(std::int32_t id, Group& g) {
  // 1. On the workers, what each listed object is now (only read here): whether the list still
  //    stands for it, its slot and its place. Thousands move in a step, each far from the last.
  const std::size_t n = g.pending.size();
  refitting_.resize(n);
  workers::parallelFor(int(n), kRefitGrain, [&](int b, int e) {
    for (int k = b; k < e; ++k) {
      const Group::Listed& l = g.pending[std::size_t(k)];
      Refitting& r = refitting_[std::size_t(k)];
      r.slot = current(l, id, g) ? l.object->spatialSlot_ : -1;
      if (r.slot >= 0) r.position = l.object->transform.position();
    }
  });
  // 2. Every object the list stands for must have an entry of its own to go back to.
  for (const Refitting& r : refitting_) {
    if (r.slot < 0) continue;
    const Slot& s = slots_[std::size_t(r.slot)];
    if (s.homeBuild != g.build || s.home < 0) return false;
  }
  // 3. Back into their entries, at their places now; the list's marks go with the epoch.
  for (std::size_t k = 0; k < n; ++k) {
    const Refitting& r = refitting_[k];
    if (r.slot < 0) continue;
    Slot& s = slots_[std::size_t(r.slot)];
    if (s.entry >= 0) continue;  // listed twice, and already back
    Entry& e = g.entries[std::size_t(s.home)];
    if (!e.object) --g.voided;  // it was voided when the object moved, slept or left
    e.position = r.position;
    e.slot = r.slot;
    e.object = g.pending[k].object;
    s.entry = s.home;
  }
  ++g.epoch;
  g.pending.clear();
  return true;
}

void SpatialIndex::rebuild(Group& g) {
  g.build = ++rebuilds_;
  g.refits = 0;
  ++g.epoch;  // every pending mark is void from now on
  g.pending.clear();
  // Each object keeps a slot while it carries an indexed tag (setGroup), and each writes its own.
  workers::parallelFor(int(g.entries.size()), kRefitGrain, [&](int b, int e) {
    for (int i = b; i < e; ++i)
      if (const Entry& entry = g.entries[std::size_t(i)]; entry.object) slots_[std::size_t(entry.slot)].entry = -1;
  });
  g.entries.clear();
  g.pairs.clear();
  g.root = {};
  g.voided = 0;
  g.dirty = false;
  g.unfitted = false;
  // Only what a query can find: objects that are destroyed or inactive (a level's army waiting
  // in an inactive layout) stay out, and come in through the list when they wake up. Gathered
  // a stretch of the tag's list at a time on the workers, and joined in the list's order.
  if (const auto* list = scene_.tagList(g.tag)) {
    const int n = int(list->size());
    const int stretches = (n + kGatherStretch - 1) / kGatherStretch;
    if (gathered_.size() < std::size_t(stretches)) gathered_.resize(std::size_t(stretches));
    workers::parallelFor(stretches, 1, [&](int b, int e) {
      constexpr int kAhead = 8;
      for (int c = b; c < e; ++c) {
        std::vector<Entry>& out = gathered_[std::size_t(c)];
        out.clear();
        const int end = std::min(n, (c + 1) * kGatherStretch);
        for (int k = c * kGatherStretch; k < end; ++k) {
          if (k + kAhead < end) prefetch((*list)[std::size_t(k + kAhead)], sizeof(SceneObject));
          SceneObject* o = (*list)[std::size_t(k)];
          if (o->destroyed_ || !o->activeInTree_) continue;
          slots_[std::size_t(o->spatialSlot_)].held = true;
          out.push_back({o->transform.position(), o->spatialSlot_, o, o->serial_});
        }
      }
    });
    g.entries.reserve(list->size());
    for (int c = 0; c < stretches; ++c)
      g.entries.insert(g.entries.end(), gathered_[std::size_t(c)].begin(), gathered_[std::size_t(c)].end());
  }
  const auto count = std::uint32_t(g.entries.size());
  if (count > 0) {
    g.pairs.resize(pairsFor(count));
    std::int32_t next = 0;
    if (workers::threads() > 1 && count > 2 * kSubtreeSpan) {
      // The top of the tree here, its parts side by side, then the top's boxes from the parts'.
      std::vector<Subtree> parts;
      std::vector<std::int32_t> top;
      g.root = splitTop(g, 0, count, next, parts, top);
      workers::parallelFor(int(parts.size()), 1, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
          const Subtree& part = parts[std::size_t(k)];
          std::int32_t at = part.at;
          glm::vec3 partLo, partHi;
          buildNode(g, part.begin, part.end, at, partLo, partHi);
        }
      });
      for (std::size_t k = top.size(); k-- > 0;) fitPair(g, g.pairs[std::size_t(top[k])]);
    } else {
      glm::vec3 lo, hi;
      g.root = buildNode(g, 0, count, next, lo, hi);
    }
  }
  workers::parallelFor(int(count), kRefitGrain, [&](int b, int e) {
    for (int i = b; i < e; ++i) {
      Slot& s = slots_[std::size_t(g.entries[std::size_t(i)].slot)];
      s.entry = s.home = i;
      s.homeBuild = g.build;
    }
  });
}

void SpatialIndex::bounds(const Group& g, std::uint32_t begin, std::uint32_t end, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(kInfinity);
  hi = glm::vec3(-kInfinity);
  for (std::uint32_t i = begin; i < end; ++i) {
    lo = glm::min(lo, g.entries[i].position);
    hi = glm::max(hi, g.entries[i].position);
  }
}

std::uint32_t SpatialIndex::splitAtMedian(Group& g, std::uint32_t begin, std::uint32_t end, const glm::vec3& lo,
                                          const glm::vec3& hi) {
  // Across the widest extent.
  const glm::vec3 extent = hi - lo;
  std::uint8_t axis = 0;
  if (extent.y > extent[axis]) axis = 1;
  if (extent.z > extent[axis]) axis = 2;
  const std::uint32_t mid = begin + (end - begin) / 2;
  std::nth_element(g.entries.begin() + begin, g.entries.begin() + mid, g.entries.begin() + end,
                   [axis](const Entry& a, const Entry& b) { return a.position[axis] < b.position[axis]; });
  return mid;
}

SpatialIndex::Node SpatialIndex::buildNode(Group& g, std::uint32_t begin, std::uint32_t end, std::int32_t& next,
                                           glm::vec3& lo, glm::vec3& hi) {
  bounds(g, begin, end, lo, hi);
  if (end - begin <= kLeafSize) return {~std::int32_t(begin), end - begin};
  const std::uint32_t mid = splitAtMedian(g, begin, end, lo, hi);
  const std::int32_t kids = next++;
  Pair& pair = g.pairs[std::size_t(kids)];  // sized beforehand: it stays where it is
  glm::vec3 boxLo, boxHi;
  pair.child[0] = buildNode(g, begin, mid, next, boxLo, boxHi);
  pair.setBox(0, boxLo, boxHi);
  pair.child[1] = buildNode(g, mid, end, next, boxLo, boxHi);
  pair.setBox(1, boxLo, boxHi);
  return {kids, 0};
}

SpatialIndex::Node SpatialIndex::splitTop(Group& g, std::uint32_t begin, std::uint32_t end, std::int32_t& next,
                                          std::vector<Subtree>& parts, std::vector<std::int32_t>& top) {
  // The same splits and the same pairs in the same places as buildNode(); a part's pairs are
  // numbered from where its tree would begin, and built later.
  if (end - begin <= kSubtreeSpan) {
    parts.push_back({begin, end, next});
    const std::int32_t at = next;
    next += std::int32_t(pairsFor(end - begin));
    return end - begin <= kLeafSize ? Node{~std::int32_t(begin), end - begin} : Node{at, 0};
  }
  glm::vec3 lo, hi;
  bounds(g, begin, end, lo, hi);
  const std::uint32_t mid = splitAtMedian(g, begin, end, lo, hi);
  const std::int32_t kids = next++;
  top.push_back(kids);
  const Node left = splitTop(g, begin, mid, next, parts, top);
  const Node right = splitTop(g, mid, end, next, parts, top);
  g.pairs[std::size_t(kids)].child[0] = left;
  g.pairs[std::size_t(kids)].child[1] = right;
  return {kids, 0};
}

void SpatialIndex::fitPair(Group& g, Pair& pair) {
  // Each child's box around its entries: a leaf's from them, any other's from its own pair's two.
  for (int side = 0; side < 2; ++side) {
    const Node n = pair.child[side];
    glm::vec3 lo(kInfinity), hi(-kInfinity);
    if (n.leaf()) {
      for (std::uint32_t k = n.begin(); k < n.end(); ++k) {
        const Entry& e = g.entries[k];
        if (!e.object) continue;
        lo = glm::min(lo, e.position);
        hi = glm::max(hi, e.position);
      }
    } else {
      const Pair& kids = g.pairs[std::size_t(n.first)];
      lo = glm::min(kids.low(0), kids.low(1));
      hi = glm::max(kids.high(0), kids.high(1));
    }
    pair.setBox(side, lo, hi);
  }
}

// Queries ---------------------------------------------------------------------

void SpatialIndex::within(std::string_view tag, const glm::vec3& point, float radius, std::vector<SceneObject*>& out) {
  out.clear();
  Group* g = group(tag);
  const auto id = std::int32_t(g - groups_.data());
  refresh(id, *g);

  if (!g->entries.empty()) {
    const float limit = radius >= 0.f ? reach(radius) : -1.f;  // a negative radius finds nothing
    Node stack[kStackSize];
    std::size_t top = 0;
    stack[top++] = g->root;
    while (top > 0) {
      const Node n = stack[--top];
      if (n.leaf()) {
        for (std::uint32_t i = n.begin(); i < n.end(); ++i) {
          const Entry& e = g->entries[i];
          if (e.object && glm::distance(point, e.position) <= radius) out.push_back(e.object);
        }
        continue;
      }
      const Pair& kids = g->pairs[std::size_t(n.first)];
      float bound[2];
      lowerBounds(point, kids, bound);
      for (int side = 0; side < 2; ++side)
        if (!(bound[side] > limit)) stack[top++] = kids.child[side];
    }
  }
  for (const Group::Listed& l : g->pending)
    if (current(l, id, *g) && glm::distance(point, l.object->transform.position()) <= radius) out.push_back(l.object);

  std::sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) { return a->serial_ < b->serial_; });
}

std::size_t SpatialIndex::count(std::string_view tag, std::size_t limit, SceneObject** first) {
  Group* g = group(tag);
  const auto id = std::int32_t(g - groups_.data());
  refresh(id, *g);
  // Each object counts once: a listed object's tree entry is void, and so are its older entries
  // in the list.
  std::size_t n = 0;
  SceneObject* earliest = nullptr;
  auto take = [&](SceneObject* o) {
    if (!earliest || o->serial_ < earliest->serial_) earliest = o;
    ++n;
  };
  for (const Group::Listed& l : g->pending) {
    if (n > limit) break;
    if (current(l, id, *g)) take(l.object);
  }
  for (const Entry& e : g->entries) {
    if (n > limit) break;
    if (e.object) take(e.object);
  }
  if (first) *first = earliest;
  return std::min(n, limit);
}

SceneObject* SpatialIndex::nearest(std::string_view tag, const glm::vec3& point, const SceneObject* hint,
                                   const SceneObject* asker) {
  // The asker's tag is indexed from its first question on, as a tag searched for is.
  if (asker && slotOf(*asker).group < 0 && asker->tag() != "Untagged") group(asker->tag());
  Group* g = group(tag);
  const auto id = std::int32_t(g - groups_.data());
  refresh(id, *g);
  if (asker)
    if (const std::int32_t askers = slotOf(*asker).group; askers >= 0) {
      if (!aheadUsable(groups_[std::size_t(askers)], id)) answerAhead(askers, id);
      if (const Answer* a = answerFor(*asker, groups_[std::size_t(askers)], point)) {
        ++answersTaken_;
        return a->object;
      }
    }
  // The hint counts when the tree holds it: its entry is its current place.
  std::int32_t hintEntry = -1;
  if (hint)
    if (const Slot& s = slotOf(*hint); s.group == id) hintEntry = s.entry;
  return nearestIn(id, *g, point, hintEntry).object;
}

// Answers ahead -----------------------------------------------------------------

void SpatialIndex::answerAhead(std::int32_t askers, std::int32_t id) {
  Group* a = &groups_[std::size_t(askers)];
  Group* t = &groups_[std::size_t(id)];
  refresh(askers, *a);
  refresh(id, *t);
  // A journal begins unless the one kept is still empty: answers already worked out under it
  // (the other side's, say) stay good.
  if (journalNumber_ == 0 || journalFull_ || !journal_.empty()) {
    journal_.clear();
    journalFull_ = false;
    ++journalNumber_;
  }
  // One answer per tree entry, from its place, kept in the entry's slot; a void entry's object
  // asks for itself. From here the index is only read, and each answer is written by the one
  // range that owns its entry.
  // The last round's answer, when it was about the same tree, is where to look first (the nearest
  // then is the nearest now, as a rule); else the answer of the entry before, which lies close by
  // in tree order. Hints never change an answer, only its cost.
  const std::uint64_t last = a->aheadTag == id && a->aheadTargetBuild == t->build ? a->aheadRound : 0;
  const std::uint64_t round = ++aheadRounds_;
  const Group& askerGroup = *a;
  const Group& target = *t;
  workers::parallelFor(int(askerGroup.entries.size()), kAskerGrain, [&](int b, int e) {
    std::int32_t near = -1;
    for (int i = b; i < e; ++i) {
      const Entry& entry = askerGroup.entries[std::size_t(i)];
      if (!entry.object) continue;
      Ahead& ahead = aheadBySlot_[std::size_t(entry.slot)];
      const bool again = last != 0 && ahead.round == last && ahead.answer.entry >= 0;
      const std::int32_t hint = again ? ahead.answer.entry : near;
      ahead.answer = nearestIn(id, target, entry.position, hint);
      ahead.from = entry.position;
      ahead.round = round;
      if (ahead.answer.entry >= 0) near = ahead.answer.entry;
    }
  });
  a->aheadRound = round;
  a->aheadTag = id;
  a->aheadEpoch = a->epoch;
  a->aheadTargetBuild = t->build;
  a->aheadJournal = journalNumber_;
}

bool SpatialIndex::aheadUsable(const Group& g, std::int32_t id) const {
  return g.aheadTag == id && g.aheadEpoch == g.epoch && g.aheadJournal == journalNumber_ && !journalFull_;
}

const SpatialIndex::Answer* SpatialIndex::answerFor(const SceneObject& asker, const Group& g,
                                                    const glm::vec3& point) const {
  // 1. Worked out for this asker (it still has the entry it had, in a tree of the same shape)
  //    from this very place.
  const Slot& s = slotOf(asker);
  if (s.entry < 0) return nullptr;
  const Ahead& ahead = aheadBySlot_[std::size_t(asker.spatialSlot_)];
  if (ahead.round != g.aheadRound || ahead.from != point) return nullptr;
  const std::int32_t id = g.aheadTag;
  const Answer& answer = ahead.answer;
  // 2. The answer itself untouched, and nothing with the tag come as near or nearer: such an
  //    object could win or tie.
  for (const Change& c : journal_)
    if (c.object == answer.object || (c.arrival && c.group == id && !(glm::distance(point, c.at) > answer.distance)))
      return nullptr;
  return &answer;
}

SpatialIndex::Answer SpatialIndex::nearestIn(std::int32_t id, const Group& group, const glm::vec3& point,
                                             std::int32_t hint) const {
  const Group* g = &group;
  SceneObject* best = nullptr;
  std::int32_t bestEntry = -1;
  float bestDistance = kInfinity;
  float bestReach = kInfinity;  // reach(bestDistance): boxes beyond it cannot hold a winner
  float bestBeyond = kInfinity;  // a squared distance above this is surely farther than the best
  std::uint64_t bestSerial = 0;
  auto consider = [&](SceneObject* o, const glm::vec3& at, std::uint64_t serial, std::int32_t entry) {
    // The square first, as glm::distance forms it: one well above the best's square gives a
    // distance above the best's after rounding, and the square root is left out. NaN goes on.
    const glm::vec3 v = at - point;
    if (glm::dot(v, v) > bestBeyond) return;
    const float d = glm::distance(point, at);
    if (!(d < kInfinity)) return;  // unreachable by the strictly-nearer walk
    if (d < bestDistance || (d == bestDistance && serial < bestSerial)) {
      best = o;
      bestDistance = d;
      bestReach = reach(d);
      bestBeyond = std::max(d * d * (1.f + 1e-5f), std::numeric_limits<float>::min());
      bestSerial = serial;
      bestEntry = entry;
    }
  };

  // The hint first, when the tree holds it (its entry is its current place), then the list: both
  // give a bound that prunes the tree. The winner is the least (distance, serial) whatever the
  // order objects are measured in, and a pruned box holds nothing that could beat or tie it.
  if (hint >= 0 && std::size_t(hint) < g->entries.size()) {
    const Entry& e = g->entries[std::size_t(hint)];
    if (e.object) consider(e.object, e.position, e.serial, hint);
  }
  for (const Group::Listed& l : g->pending)
    if (current(l, id, *g)) consider(l.object, l.object->transform.position(), l.object->serial_, -1);

  if (!g->entries.empty()) {
    // Depth first, nearer side first; each stacked far side carries its bound.
    StackItem stack[kStackSize];
    std::size_t top = 0;
    stack[top++] = {g->root, 0.f};
    while (top > 0) {
      const StackItem item = stack[--top];
      if (item.bound > bestReach) continue;
      if (item.node.leaf()) {
        for (std::uint32_t i = item.node.begin(); i < item.node.end(); ++i) {
          const Entry& e = g->entries[i];
          if (e.object) consider(e.object, e.position, e.serial, std::int32_t(i));
        }
        continue;
      }
      // The nearer box is searched first (pushed last); NaN bounds sort as "not nearer" and are
      // never pruned. A box already beyond the best is not stacked at all.
      const Pair& kids = g->pairs[std::size_t(item.node.first)];
      float bound[2];
      lowerBounds(point, kids, bound);
      const float bl = bound[0], br = bound[1];
      const StackItem left{kids.child[0], bl}, right{kids.child[1], br};
      const bool rightFirst = br < bl;
      const StackItem& later = rightFirst ? left : right;
      const StackItem& first = rightFirst ? right : left;
      if (!(later.bound > bestReach)) stack[top++] = later;
      if (!(first.bound > bestReach)) stack[top++] = first;
    }
  }
  return {best, bestDistance, bestEntry};
}

}  // namespace cb
