#include "platform/core/Scene.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <optional>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Prefetch.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"

namespace cb {

namespace {
bool earlier(const SceneObject* a, std::uint64_t serial) { return a->serial() < serial; }
}  // namespace

struct Scene::OnDemandChildren {
  struct Held {
    Template source;  // keeps the description alive
    const nlohmann::json* json;
    std::string jsonPath;
    std::uint64_t firstSerial;
  };
  std::unordered_map<const SceneObject*, std::vector<Held>> byParent;

  /// Takes what `parent`'s template held back under `name`, if anything.
  std::optional<Held> take(const SceneObject& parent, std::string_view name) {
    const auto it = byParent.find(&parent);
    if (it == byParent.end()) return std::nullopt;
    auto& list = it->second;
    const auto named = std::find_if(list.begin(), list.end(), [name](const Held& h) {
      const auto n = h.json->find("name");
      return n != h.json->end() && n->is_string() && n->get_ref<const std::string&>() == name;
    });
    if (named == list.end()) return std::nullopt;
    Held held = std::move(*named);
    list.erase(named);
    if (list.empty()) byParent.erase(it);
    return held;
  }
};

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() { destroyAll(); }

void Scene::destroyAll() {
  // Every object gets its onDisable and onDestroy, persistent ones too.
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) destroy(r);
  flushDestroyed();
}

// Creation ------------------------------------------------------------------

SceneObject* Scene::newObject(std::string name, SceneObject* parent, bool built) {
  const std::uint64_t serial = keptSerial_ ? keptSerial_++ : nextSerial_++;
  auto owned = std::make_unique<SceneObject>(*this, std::move(name), serial);
  SceneObject* o = owned.get();
  o->built_ = built;
  objects_.push_back(std::move(owned));
  o->parent_ = parent;
  if (parent)
    parent->children_.push_back(o);
  else
    roots_.push_back(o);
  indexTag(*o);
  return o;
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
  SceneObject* o = newObject(std::move(name), parent, true);
  o->refreshActiveInTree(true);
  return o;
}

// Skips the refresh that createObject makes; activation waits for finishBuild on the root.
SceneObject* Scene::createUnbuilt(std::string name, SceneObject* parent) {
  return newObject(std::move(name), parent, false);
}

void Scene::finishBuild(SceneObject* root) {
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->built_ = true;
    // A template copy is complete here: its child lists grew one entry at a time while it was
    // wired up, and the spare room would stay with the object (a unit's five children kept room
    // for eight). The component lists keep theirs: the game adds a component or two to a fresh
    // unit (its look), which a list cut to size would have to move for.
    o->children_.shrink_to_fit();
    for (SceneObject* c : o->children_) stack.push_back(c);
  }
  root->refreshActiveInTree(true);
}

SceneObject* Scene::createFrom(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                               SceneObject* parent) {
  return SceneLoader::createFrom(*this, t, parent, &position, &rotation);
}

SceneObject* Scene::createFrom(const Template& t, SceneObject* parent) {
  return SceneLoader::createFrom(*this, t, parent, nullptr, nullptr);
}

// Children built on demand ---------------------------------------------------

void Scene::holdOnDemand(SceneObject& parent, const Template& source, const void* json, std::string jsonPath,
                         std::uint64_t firstSerial) {
  if (!onDemand_) onDemand_ = std::make_unique<OnDemandChildren>();
  auto& list = onDemand_->byParent[&parent];
  list.push_back({source, static_cast<const nlohmann::json*>(json), std::move(jsonPath), firstSerial});
}

SceneObject* Scene::buildOnDemand(SceneObject& parent, std::string_view name) {
  // 1. What the parent's template held back under that name; else a child built before.
  std::optional<OnDemandChildren::Held> held = onDemand_ ? onDemand_->take(parent, name) : std::nullopt;
  if (!held) {
    for (SceneObject* c : parent.children_)
      if (c->name == name && !c->destroyed_) return c;
    return nullptr;
  }

  // 2. Built with the serials kept for it, and put among its siblings where the template put it
  //    (they are in serial order).
  keptSerial_ = held->firstSerial;
  SceneObject* o = nullptr;
  try {
    o = SceneLoader::buildOnDemand(*this, parent, held->source, *held->json, held->jsonPath);
  } catch (...) {
    keptSerial_ = 0;
    throw;
  }
  keptSerial_ = 0;
  auto& kids = parent.children_;
  kids.erase(std::remove(kids.begin(), kids.end(), o), kids.end());
  kids.insert(std::lower_bound(kids.begin(), kids.end(), o->serial_, earlier), o);
  kids.shrink_to_fit();
  finishBuild(o);
  return o;
}

// Destruction ---------------------------------------------------------------

void Scene::destroy(SceneObject* object, float delay) {
  if (!object || object->destroyed()) return;
  // The object stays alive and findable until its time: at clock time 10 a delay of 2 gives an
  // entry due at 12. The Ref lets the entry lapse if something else destroys the object first.
  if (delay > 0.f) {
    delayedDestroys_.push_back({Ref<SceneObject>(object), engine_.clock().time + delay});
    return;
  }
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // A child destroyed earlier in the frame has its own entry in doomed_, and its subtree is
    // marked already.
    if (o->destroyed_) continue;
    o->markDestroyed();  // searches skip it now; the tag index drops it when it is freed
    engine_.scheduler().stopAllOn(*o);
    for (SceneObject* c : o->children_) stack.push_back(c);
  }
  // Only the top object is queued; flushDestroyed gathers the rest through children_.
  doomed_.push_back(object);
}

// Takes effect at once for references and passes, but the component stays in its object's list,
// and onDisable and onDestroy wait for flushDestroyed.
void Scene::destroy(Component* c) {
  if (!c || c->removed_) return;
  c->removed_ = true;
  c->kill();
  c->running_ = false;
  engine_.scheduler().ownerDestroyed(*c);
  doomedComponents_.push_back(c);
}

void Scene::keepAcrossScenes(SceneObject* object) {
  // The mark goes on the root because unloadNonPersistent looks at roots only, so passing a child
  // keeps its whole tree.
  if (object) object->root()->persistent_ = true;
}

void Scene::runDelayedDestroys(double now) {
  if (delayedDestroys_.empty()) return;
  std::vector<SceneObject*> due;
  // The test also collects: entries whose object is gone are dropped, due ones move to the due
  // list and the rest stay. With now at 12, entries for 11.5 and 12 are taken and 12.1 waits.
  // Destroying starts once the list is settled.
  auto keep = std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(), [&](const DelayedDestroy& d) {
    if (!d.object) return true;
    if (d.at > now) return false;
    due.push_back(d.object.get());
    return true;
  });
  delayedDestroys_.erase(keep, delayedDestroys_.end());
  for (SceneObject* o : due) destroy(o);
}

void Scene::flushDestroyed() {
  // onDestroy may destroy more; loop until nothing is left. The passes' lists let go of what is
  // about to be freed first.
  while (!doomed_.empty() || !doomedComponents_.empty()) {
    compactHooked();
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (Component* c : comps) {
      if (c->object_->destroyed_) continue;  // goes with its object below
      Lifecycle::freeComponent(*c);
      dropQueuedStart(*c);
      auto& list = c->object_->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }

    auto roots = std::move(doomed_);
    doomed_.clear();
    bool rootFreed = false;
    for (SceneObject* r : roots) {
      if (r->freed_) continue;
      std::vector<SceneObject*> subtree{r};
      for (std::size_t i = 0; i < subtree.size(); ++i)
        for (SceneObject* c : subtree[i]->children_)
          if (!c->freed_) subtree.push_back(c);
      for (SceneObject* o : subtree) {
        Lifecycle::freeObject(*o);
        for (const auto& c : o->components_) dropQueuedStart(*c);
        engine_.notifyObjectFreed(*o);
        spatial_.objectFreed(*o);
        if (onDemand_) onDemand_->byParent.erase(o);
        o->freed_ = true;
      }
      if (SceneObject* p = r->parent_) {
        if (!p->freed_) p->children_.erase(std::remove(p->children_.begin(), p->children_.end(), r), p->children_.end());
      } else {
        rootFreed = true;
      }
      for (SceneObject* o : subtree) staleTags_.insert(*o->tag_);
    }
    // One compaction pass per list, however many objects went this frame.
    if (rootFreed)
      roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](SceneObject* o) { return o->freed_; }), roots_.end());
    for (const std::string& tag : staleTags_)
      if (auto it = byTag_.find(tag); it != byTag_.end())
        it->second.erase(std::remove_if(it->second.begin(), it->second.end(), [](SceneObject* o) { return o->freed_; }),
                         it->second.end());
    staleTags_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->freed_; }),
                   objects_.end());
  }
}

void Scene::unloadNonPersistent() {
  // Roots whose build is unfinished are left alone, so an object from createUnbuilt outlives an
  // unload that comes before its finishBuild.
  for (SceneObject* r : std::vector<SceneObject*>(roots_))
    if (!r->persistent_ && r->built_) destroy(r);
  flushDestroyed();
}

// Searches ------------------------------------------------------------------

SceneObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) return findByPath(nameOrPath, false);
  // The name first: almost every object fails on it, and it shares a cache line with the flags.
  for (const auto& o : objects_)
    if (o->name == nameOrPath && !o->destroyed_ && o->activeInTree_) return o.get();
  return nullptr;
}

SceneObject* Scene::findByPath(std::string_view path, bool includeInactive) const {
  // For "/Canvas/Game panel" the leading slash goes, "Canvas" is matched against the roots and
  // findChild gets "Game panel". When that root lacks the child, or the child is inactive and not
  // wanted, the search goes on to the next root of the same name.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (SceneObject* r : roots_) {
    if (r->destroyed_ || r->name != first) continue;
    SceneObject* o = slash == std::string_view::npos ? r : r->findChild(path.substr(slash + 1));
    if (o && (includeInactive || o->activeInTree_)) return o;
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachWithTag(tag, [&out](SceneObject* o) { out.push_back(o); });
  return out;
}

// The list is ordered by serial, so this gives the oldest live active object with the tag.
SceneObject* Scene::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (!o->destroyed_ && o->activeInTree_) {
      found = o;
      break;
    }
  return found;
}

// Tag index -----------------------------------------------------------------

const std::vector<SceneObject*>* Scene::tagList(const std::string& tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? nullptr : &it->second;
}

const std::string& Scene::tagText(std::string tag) {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) it = byTag_.try_emplace(std::move(tag)).first;
  return it->first;
}

void Scene::indexTag(SceneObject& o) {
  auto& list = byTag_[*o.tag_];
  list.insert(std::lower_bound(list.begin(), list.end(), o.serial_, earlier), &o);
  spatial_.tagIndexed(o);
}

void Scene::unindexTag(SceneObject& o, const std::string& tag) {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  auto& list = it->second;
  auto pos = std::lower_bound(list.begin(), list.end(), o.serial_, earlier);
  // The binary search gives only a position; comparing the pointer keeps another object's entry
  // from being erased when this one is not listed.
  if (pos != list.end() && *pos == &o) list.erase(pos);
  spatial_.tagUnindexed(o, tag);
}

// The object must carry its new tag by now, since indexTag reads it from the object; the old one
// has to be passed in.
void Scene::tagChanged(SceneObject& o, const std::string& oldTag) {
  unindexTag(o, oldTag);
  indexTag(o);
}

// Expects parent_ to be set to the new parent already. A move between two parents leaves roots_ as
// it is; an object that becomes a root goes to the end.
void Scene::parentChanged(SceneObject& o, SceneObject* oldParent) {
  if (!oldParent) roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
  if (!o.parent_) roots_.push_back(&o);
  spatial_.parentChanged(o, oldParent);
}

void Scene::queueStart(Component& c) {
  // The two flags keep a component from being queued twice, or again after its onFirstFrame,
  // however often it is enabled.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.emplace_back(&c);
}

void Scene::dropQueuedStart(Component& c) {
  if (!c.startQueued_) return;
  c.startQueued_ = false;
  // Rare (created and destroyed before its first frame), so a search is fine. Not found when
  // runStarts already took it off the list and skipped it as destroyed.
  if (auto it = std::find(pendingStart_.begin(), pendingStart_.end(), &c); it != pendingStart_.end())
    pendingStart_.erase(it);
}

// Hooks ---------------------------------------------------------------------

bool Scene::runsBefore(const Component* a, const Component* b) {
  const std::uint64_t sa = a->object_->serial_, sb = b->object_->serial_;
  // Components of one object share its serial, so their own sequence number decides.
  return sa != sb ? sa < sb : a->seq_ < b->seq_;
}

void Scene::joinHooked() {
  // Components started since the last pass join every pass's list in their place. A few find
  // their places one by one (a battle's lists hold thousands, and a merge would compare each);
  // many at once (a battle being laid out) are merged in.
  if (joining_.empty()) return;
  std::sort(joining_.begin(), joining_.end(), runsBefore);
  // A pass's list takes only those that may have its hook.
  for (std::size_t p = 0; p < hooked_.size(); ++p) {
    const unsigned char bit = static_cast<unsigned char>(1u << p);
    std::vector<Component*>& list = hooked_[p];
    const std::size_t joiners =
        std::size_t(std::count_if(joining_.begin(), joining_.end(), [bit](const Component* c) { return !(c->unhooked_ & bit); }));
    if (joiners == 0) continue;
    if (joiners * kFewJoiners < list.size()) {
      for (Component* c : joining_)
        if (!(c->unhooked_ & bit)) list.insert(std::upper_bound(list.begin(), list.end(), c, runsBefore), c);
    } else {
      const std::ptrdiff_t middle = std::ptrdiff_t(list.size());
      std::copy_if(joining_.begin(), joining_.end(), std::back_inserter(list),
                   [bit](const Component* c) { return !(c->unhooked_ & bit); });
      std::inplace_merge(list.begin(), list.begin() + middle, list.end(), runsBefore);
    }
  }
  joining_.clear();
}

template <class F, class G>
void Scene::forEachRunnable(unsigned char skip, F&& call, G&& ahead) {
  joinHooked();
  // Components started during the pass wait for the next one; nothing is freed before the end of
  // the frame, so the pointers stay valid. One found without this pass's hook leaves the pass's
  // list as the pass goes (it never gets the hook back).
  // In a battle the list holds thousands of components, each where it was allocated: the pass
  // asks for the first line of the one a few places ahead while it runs this one, for the
  // rest of it (a unit's behaviour spans several lines) once that line has come in, and then
  // lets it ask for what its hook reads elsewhere (`ahead`).
  std::vector<Component*>& list = hooked_[std::size_t(std::countr_zero(unsigned(skip)))];
  constexpr std::size_t kAhead = 8;
  const std::size_t n = list.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) prefetch(list[i + kAhead]);
    if (i + kAhead / 2 < n)
      if (const Component* a = list[i + kAhead / 2]; a->footprint_ > detail::kCacheLine) prefetch(a, a->footprint_);
    if (i + 2 < n) ahead(*list[i + 2]);
    Component* c = list[i];
    if (c->unhooked_ & skip) continue;
    list[kept++] = c;
    // running_ stands for the object being live and active and the component not
    // removed, without reading the object.
    if (!c->running_ || !c->live_ || !c->started_) continue;
    call(*c);
  }
  list.resize(kept);
}

void Scene::compactHooked() {
  // What is about to be freed leaves the lists. A component of a destroyed object no longer
  // runs, so only one that does not is asked about its object.
  auto gone = [](const Component* c) { return c->removed_ || (!c->running_ && c->object_->destroyed_); };
  constexpr std::size_t kAhead = 8;
  for (std::vector<Component*>& list : hooked_) {
    const std::size_t n = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) prefetch(list[i + kAhead]);
      if (!gone(list[i])) list[kept++] = list[i];
    }
    list.resize(kept);
  }
  joining_.erase(std::remove_if(joining_.begin(), joining_.end(),
                                [&](const Component* c) {
                                  return gone(c) || (c->unhooked_ & Component::kNoHooks) == Component::kNoHooks;
                                }),
                 joining_.end());
}

void Scene::runStarts() {
  while (!pendingStart_.empty()) {
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : list) {
      if (!c->alive()) continue;
      if (Lifecycle::firstFrame(*c)) joining_.push_back(c);
    }
  }
}

namespace {
constexpr auto kNothingAhead = [](const Component&) {};
}  // namespace

void Scene::physicsStepPass() {
  forEachRunnable(Component::kNoPhysicsStep, [](Component& c) { c.onPhysicsStep(); }, kNothingAhead);
}
void Scene::framePass() {
  forEachRunnable(Component::kNoFrame, [](Component& c) { c.onFrame(); }, [](const Component& c) { c.aheadOfFrame(); });
}
void Scene::afterFramePass() {
  forEachRunnable(Component::kNoAfterFrame, [](Component& c) { c.afterFrame(); }, kNothingAhead);
}
void Scene::guiPass() { forEachRunnable(Component::kNoGuiPass, [](Component& c) { c.onGuiPass(); }, kNothingAhead); }

}  // namespace cb
