#pragma once
// SpatialIndex: the scene's answer to "which live objects with tag T are near
// point P", without walking every object with the tag.
//
// A tag is indexed from its first query on. For each indexed tag the index
// keeps a k-d tree of the tagged objects' world positions plus a short list of
// the objects that moved, came or were re-tagged since the tree was built; a
// query searches the tree (skipping objects on the list) and scans the list.
// Once the list holds more than a few dozen objects (after a physics step that
// moved the walking units, say), the next query folds it back into the tree:
// when every listed object has an entry of its own there, the entries take the
// new places and the boxes are fitted again around them (a refit, which keeps
// the tree's shape); otherwise, every so many refits, when half of the entries
// are void or when an object the index held was freed, the tree is rebuilt.
// Moves are heard from Transform's setters (an object moves when its own
// position or any ancestor's transform changes). Objects moved in bulk
// (movedInTurn) that have a tree entry take their new places there at once, and
// the boxes are fitted again at the next query, as in a refit.
//
// Every query sees exactly the objects findAllWithTag would return at that
// moment (live, active in the hierarchy, carrying the tag) and measures them
// with glm::distance from the query point to the object's world position, so
// results agree bit for bit with a walk over that list. "In creation order"
// means by SceneObject::serial(), the order of that list.
//
// Answers worked out ahead: the first nearest query of an object of one tag
// that names itself as the asker answers the queries of every object of its
// tag at once, on the workers. From then on the index writes down every object
// with an indexed tag that moves, comes or goes (up to a few dozen), so that
// when one of those objects asks, the index can tell whether the changes since
// can have altered its answer. Units use this to search all at once at the
// start of their turns and still get the answer the search in turn would have
// given them.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace cb {

class SceneObject;
class Scene;

class SpatialIndex {
 public:
  explicit SpatialIndex(Scene& scene) : scene_(scene) {}
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  /// The objects with `tag` whose distance to `point` is at most `radius`, in creation order.
  /// `out` is cleared first (pass the same vector each time to avoid allocations).
  void within(std::string_view tag, const glm::vec3& point, float radius, std::vector<SceneObject*>& out);
  /// The object with `tag` nearest `point`; among equally near ones the earliest created.
  /// Nullptr when there is none or none lies at a finite distance. `hint`, when it carries the
  /// tag, is measured first: an object likely to be near (the one found last time) lets the
  /// search skip most of the tree. It never changes the answer.
  /// `asker`, when given, is the object asking, one of many with its tag that ask in turn: the
  /// first to ask works out every one's answer at once, on the workers, from where each stands;
  /// the others then take theirs while they stay where they were and no change since can have
  /// altered it. The answer is the same as without an asker.
  SceneObject* nearest(std::string_view tag, const glm::vec3& point, const SceneObject* hint = nullptr,
                       const SceneObject* asker = nullptr);
  /// How many objects carry `tag`, counting no further than `limit`; `first` (when given) gets
  /// one of them, the earliest created when the count is 1.
  std::size_t count(std::string_view tag, std::size_t limit, SceneObject** first = nullptr);

  /// Whether objects below `object` carry an indexed tag (a move of it moves them).
  bool indexesBelow(const SceneObject& object) const { return slotOf(object).trackedBelow > 0; }

  /// Tags indexed so far.
  std::size_t indexedTags() const { return groups_.size(); }
  /// Tree rebuilds so far (for tests and benchmarks).
  std::uint64_t rebuilds() const { return rebuilds_; }
  /// Refits so far: the boxes fitted again around moved objects, the tree keeping its shape (for
  /// tests).
  std::uint64_t refits() const { return refits_; }
  /// Nearest queries answered from what was worked out ahead, so far (for tests).
  std::uint64_t answersTaken() const { return answersTaken_; }

  // Called by the scene and by objects.
  void tagIndexed(SceneObject& object);                            // object got a tag (created or re-tagged)
  void tagUnindexed(SceneObject& object, const std::string& tag);  // object lost a tag
  /// The object's world position (`self`) or only its descendants' may have changed.
  void moved(SceneObject& object, bool self);
  /// moved(object, true) for each of `objects` in turn (null ones skipped), the bulk of it on the
  /// workers. None may appear twice or have objects below it that carry an indexed tag.
  void movedInTurn(std::span<SceneObject* const> objects);
  void activationChanged(SceneObject& object);                     // became active or inactive in the hierarchy
  void destroyed(SceneObject& object);                             // destroy() was called
  void parentChanged(SceneObject& object, SceneObject* oldParent);
  void objectFreed(SceneObject& object);

 private:
  // What the index keeps of one object, in its own table (the object holds only the slot's
  // number): the indexed tag it carries, its tree entry, its place on a group's list of recent
  // changes, and how many of its descendants carry an indexed tag.
  struct Slot {
    std::int32_t group = -1;          // the indexed tag's group, -1: none
    std::int32_t entry = -1;          // its entry in its group's tree, -1 when none or void
    std::int32_t pendingGroup = -1;   // the group whose list of recent changes holds it...
    std::uint32_t pendingEpoch = 0;   // ...and that list's epoch
    std::uint32_t pendingStamp = 0;   // which of its entries in that list counts
    std::int32_t trackedBelow = 0;    // descendants that carry an indexed tag
    std::int32_t home = -1;           // its entry in the tree of build homeBuild, void or not...
    std::uint64_t homeBuild = 0;      // ...which a refit may fill again with its new place
    bool held = false;                // a tree or a list ever held it
  };
  // A tree entry stays valid while its object is unchanged: the object's slot knows the entry
  // and voids it (object = nullptr) when the object moves, leaves the tag, goes inactive or is
  // destroyed, so that searching the tree never touches the objects themselves. An object moved
  // in bulk keeps its entry, which takes the new place.
  struct Entry {
    glm::vec3 position;
    std::int32_t slot;  // the object's slot
    SceneObject* object;
    std::uint64_t serial;
  };
  // A nearest query's answer.
  struct Answer {
    SceneObject* object = nullptr;  // nullptr: none at a finite distance
    float distance = 0.f;
    std::int32_t entry = -1;        // its entry in the tree searched, -1 when it came off the list
  };
  // A node of the tree: a leaf (first < 0) holds the entries ~first to ~first + count; any
  // other node has two children, the pair `first`.
  struct Node {
    std::int32_t first = -1;
    std::uint32_t count = 0;
    bool leaf() const { return first < 0; }
    std::uint32_t begin() const { return std::uint32_t(~first); }  // a leaf's entries
    std::uint32_t end() const { return begin() + count; }
  };
  // Two children of one node, in one cache line: a search looks at both boxes at once, an axis
  // of both at a time.
  struct alignas(64) Pair {
    float lo[3][2], hi[3][2];  // the boxes around each child's entries: [axis][child]
    Node child[2];
    glm::vec3 low(int c) const { return {lo[0][c], lo[1][c], lo[2][c]}; }
    glm::vec3 high(int c) const { return {hi[0][c], hi[1][c], hi[2][c]}; }
    void setBox(int c, const glm::vec3& l, const glm::vec3& h) {
      for (int a = 0; a < 3; ++a) lo[a][c] = l[a], hi[a][c] = h[a];
    }
  };
  struct Group {
    std::string tag;
    std::vector<Entry> entries;  // tree order
    Node root;                   // when entries exist
    std::vector<Pair> pairs;     // a node's pair of children comes after the pair that holds it
    struct Listed {
      SceneObject* object;
      std::uint32_t stamp;  // an older entry of the same object (it left the group and came back) is void
    };
    std::vector<Listed> pending;
    std::uint32_t epoch = 1;  // bumped by every rebuild and refit: pending marks of older epochs are void
    std::size_t voided = 0;   // entries void now
    std::uint64_t build = 0;  // which rebuild made the tree (numbered across groups)
    int refits = 0;           // refits since that rebuild
    bool dirty = true;
    bool unfitted = false;    // entries took new places in bulk: the boxes must be fitted again
    // answerAhead for this group's objects as askers (round aheadRound, see Ahead): about the
    // group aheadTag, good while the tree keeps aheadEpoch and the journal aheadJournal; the
    // build of the tree they were found in.
    std::uint64_t aheadRound = 0;
    std::int32_t aheadTag = -1;
    std::uint32_t aheadEpoch = 0;
    std::uint64_t aheadJournal = 0;
    std::uint64_t aheadTargetBuild = 0;
  };

  Slot& slot(SceneObject& o);                // gives the object a slot when it has none
  static const Slot kNoSlot;
  const Slot& slotOf(const SceneObject& o) const;  // kNoSlot when it has none
  Group* group(std::string_view tag);  // creates the group on first use
  void refresh(std::int32_t id, Group& g);
  void rebuild(Group& g);
  /// Puts the listed objects back into their own tree entries at their new places (when the list
  /// is long) and fits the boxes around the entries again, keeping the tree's shape. False,
  /// changing nothing, when a listed object has no entry of its own in this tree (it is new to
  /// the group).
  bool refit(std::int32_t id, Group& g);
  /// refit()'s first half: the listed objects back into their own entries, the list emptied.
  bool putBack(std::int32_t id, Group& g);
  void setGroup(SceneObject& o, std::int32_t id);  // keeps the ancestors' counts of indexed descendants
  void voidEntry(SceneObject& o);
  /// Gives the slot a place on group id's list of recent changes, under a new stamp, unless it has
  /// one there already: true when the caller is to list it.
  static bool claimListing(Slot& s, std::int32_t id, const Group& g);
  struct StackItem;
  /// The node over entries [begin, end), its box in lo and hi; its pairs take the places from
  /// `next` on (the pairs are sized beforehand).
  Node buildNode(Group& g, std::uint32_t begin, std::uint32_t end, std::int32_t& next, glm::vec3& lo, glm::vec3& hi);
  /// The box around entries [begin, end).
  static void bounds(const Group& g, std::uint32_t begin, std::uint32_t end, glm::vec3& lo, glm::vec3& hi);
  /// Orders entries [begin, end), whose box is lo..hi, about the median along its widest extent,
  /// and gives the median's place.
  static std::uint32_t splitAtMedian(Group& g, std::uint32_t begin, std::uint32_t end, const glm::vec3& lo,
                                     const glm::vec3& hi);
  /// A part of the entries whose tree a worker builds, its pairs from `at` on.
  struct Subtree {
    std::uint32_t begin, end;
    std::int32_t at;
  };
  /// buildNode()'s splits down to parts of at most kSubtreeSpan entries, which it lists in
  /// `parts` (in order) without building them; `top` gets the pairs it made, in order.
  Node splitTop(Group& g, std::uint32_t begin, std::uint32_t end, std::int32_t& next, std::vector<Subtree>& parts,
                std::vector<std::int32_t>& top);
  /// Sets both boxes of a pair from its children (entries, or their own pairs' boxes).
  static void fitPair(Group& g, Pair& pair);
  void markPending(std::int32_t id, Group& g, SceneObject& o);
  static bool pendingIn(const Slot& s, std::int32_t id, const Group& g);
  bool current(const Group::Listed& l, std::int32_t id, const Group& g) const;
  /// The nearest object of group `id` (its tree `g`); `hint`, an entry of the tree, is measured first.
  Answer nearestIn(std::int32_t id, const Group& g, const glm::vec3& point, std::int32_t hint) const;
  /// Works out, on the workers, the nearest object of group `id` for every entry of group `askers`.
  void answerAhead(std::int32_t askers, std::int32_t id);
  /// The answer worked out ahead for `asker` (of group `g`, whose answers ahead are usable) at
  /// `point`, when it still holds.
  const Answer* answerFor(const SceneObject& asker, const Group& g, const glm::vec3& point) const;
  /// Whether group g's answers ahead about group id may still be looked at: false when there are
  /// none, or the changes since are too many to look through.
  bool aheadUsable(const Group& g, std::int32_t id) const;
  /// Writes a change down in the journal: `object` of group `id` moved or came to where it is
  /// now (an arrival), or went (not an arrival).
  void note(const SceneObject& object, std::int32_t id, bool arrival);

  Scene& scene_;
  std::vector<Slot> slots_;
  // Each slot's answer worked out ahead, in the round of answerAhead that made it, from the
  // place it was asked from. Kept by slot, not by tree entry: the askers come in their turns'
  // order, which is the order their slots were made in as a rule, not the tree's.
  struct Ahead {
    Answer answer;
    glm::vec3 from{0.f};
    std::uint64_t round = 0;  // 0: none
  };
  std::vector<Ahead> aheadBySlot_;  // by slot
  std::uint64_t aheadRounds_ = 0;
  // A refit's look at each listed object: its slot (-1 when the list no longer stands for it)
  // and its place.
  struct Refitting {
    std::int32_t slot;
    glm::vec3 position;
  };
  std::vector<Refitting> refitting_;
  // What a stretch of movedInTurn's objects adds to the groups, joined in order afterwards.
  struct Marks {
    std::vector<std::pair<std::int32_t, Group::Listed>> pending;  // by group
    std::vector<char> placed;                                      // by group: entries took new places
  };
  std::vector<Marks> marks_;
  std::vector<std::vector<Entry>> gathered_;  // a rebuild's objects, a stretch of the tag's list each
  std::vector<std::int32_t> freeSlots_;
  std::vector<Group> groups_;
  /// Looked up by the caller's string_view: a search costs no string of its own.
  struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::int32_t, TagHash, std::equal_to<>> ids_;
  // The two groups asked for last: a fight's units ask for the other side's tag, the two sides
  // in turn, twice a search, and comparing a short tag costs less than hashing it.
  std::int32_t recent_[2] = {-1, -1};
  std::uint64_t rebuilds_ = 0;
  std::uint64_t refits_ = 0;
  std::uint64_t answersTaken_ = 0;
  // The changes since answerAhead began the journal, up to kJournalLimit; answers ahead are good
  // for the journal (its number) they were worked out under.
  struct Change {
    const SceneObject* object;
    glm::vec3 at;  // where it came to (arrivals)
    std::int32_t group;
    bool arrival;
  };
  std::vector<Change> journal_;
  bool journalFull_ = false;
  std::uint64_t journalNumber_ = 0;  // 0: no journal kept
};

}  // namespace cb
