#include "platform/core/Scene.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"

namespace cb {

namespace {
bool earlier(const GameObject* a, std::uint64_t serial) { return a->serial() < serial; }
}  // namespace

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() { destroyAll(); }

void Scene::destroyAll() {
  // Every object gets its onDisable and onDestroy, persistent ones too.
  for (GameObject* r : std::vector<GameObject*>(roots_)) destroy(r);
  flushDestroyed();
}

// Creation ------------------------------------------------------------------

GameObject* Scene::newObject(std::string name, GameObject* parent, bool built) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name), nextSerial_++);
  GameObject* o = owned.get();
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

GameObject* Scene::createObject(std::string name, GameObject* parent) {
  GameObject* o = newObject(std::move(name), parent, true);
  o->refreshActiveInHierarchy(true);
  return o;
}

GameObject* Scene::createUnbuilt(std::string name, GameObject* parent) {
  return newObject(std::move(name), parent, false);
}

void Scene::finishBuild(GameObject* root) {
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->built_ = true;
    for (GameObject* c : o->children_) stack.push_back(c);
  }
  root->refreshActiveInHierarchy(true);
}

GameObject* Scene::instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent) {
  return SceneLoader::instantiate(*this, t, parent, &position, &rotation);
}

GameObject* Scene::instantiate(const Template& t, GameObject* parent) {
  return SceneLoader::instantiate(*this, t, parent, nullptr, nullptr);
}

// Destruction ---------------------------------------------------------------

void Scene::destroy(GameObject* object, float delay) {
  if (!object || object->destroyed()) return;
  if (delay > 0.f) {
    delayedDestroys_.push_back({Ref<GameObject>(object), engine_.clock().time + delay});
    return;
  }
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->destroyed_) continue;
    o->markDestroyed();  // searches skip it now; the tag index drops it when it is freed
    engine_.scheduler().stopAllOn(*o);
    for (GameObject* c : o->children_) stack.push_back(c);
  }
  doomed_.push_back(object);
}

void Scene::destroy(Component* c) {
  if (!c || c->removed_) return;
  c->removed_ = true;
  c->kill();
  c->activeAndEnabled_ = false;
  engine_.scheduler().ownerDestroyed(*c);
  doomedComponents_.push_back(c);
}

void Scene::dontDestroyOnLoad(GameObject* object) {
  if (object) object->root()->persistent_ = true;
}

void Scene::runDelayedDestroys(double now) {
  if (delayedDestroys_.empty()) return;
  std::vector<GameObject*> due;
  auto keep = std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(), [&](const DelayedDestroy& d) {
    if (!d.object) return true;
    if (d.at > now) return false;
    due.push_back(d.object.get());
    return true;
  });
  delayedDestroys_.erase(keep, delayedDestroys_.end());
  for (GameObject* o : due) destroy(o);
}

void Scene::flushDestroyed() {
  // onDestroy may destroy more; loop until nothing is left. The passes' list lets go of what is
  // about to be freed first.
  compactHooked();
  while (!doomed_.empty() || !doomedComponents_.empty()) {
    compactHooked();
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (Component* c : comps) {
      if (c->object_->destroyed_) continue;  // goes with its object below
      if (c->live_) {
        c->live_ = false;
        c->onDisable();
      }
      if (c->awoken_) c->onDestroy();
      auto& list = c->object_->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }

    auto roots = std::move(doomed_);
    doomed_.clear();
    bool rootFreed = false;
    for (GameObject* r : roots) {
      if (r->freed_) continue;
      std::vector<GameObject*> subtree{r};
      for (std::size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* c : subtree[i]->children_)
          if (!c->freed_) subtree.push_back(c);
      for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
          Component* c = o->components_[i].get();
          if (c->live_) {
            c->live_ = false;
            c->onDisable();
          }
        }
        for (std::size_t i = 0; i < o->components_.size(); ++i)
          if (o->components_[i]->awoken_) o->components_[i]->onDestroy();
        engine_.notifyObjectFreed(*o);
        spatial_.objectFreed(*o);
        o->freed_ = true;
      }
      if (GameObject* p = r->parent_) {
        if (!p->freed_) p->children_.erase(std::remove(p->children_.begin(), p->children_.end(), r), p->children_.end());
      } else {
        rootFreed = true;
      }
      for (GameObject* o : subtree) staleTags_.insert(o->tag_);
    }
    // One compaction pass per list, however many objects went this frame.
    if (rootFreed)
      roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](GameObject* o) { return o->freed_; }), roots_.end());
    for (const std::string& tag : staleTags_)
      if (auto it = byTag_.find(tag); it != byTag_.end())
        it->second.erase(std::remove_if(it->second.begin(), it->second.end(), [](GameObject* o) { return o->freed_; }),
                         it->second.end());
    staleTags_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->freed_; }),
                   objects_.end());
  }
}

void Scene::unloadNonPersistent() {
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->persistent_ && r->built_) destroy(r);
  flushDestroyed();
}

// Searches ------------------------------------------------------------------

GameObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) return findByPath(nameOrPath, false);
  // The name first: almost every object fails on it, and it shares a cache line with the flags.
  for (const auto& o : objects_)
    if (o->name == nameOrPath && !o->destroyed_ && o->activeInHierarchy_) return o.get();
  return nullptr;
}

GameObject* Scene::findByPath(std::string_view path, bool includeInactive) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->destroyed_ || r->name != first) continue;
    GameObject* o = slash == std::string_view::npos ? r : r->findChild(path.substr(slash + 1));
    if (o && (includeInactive || o->activeInHierarchy_)) return o;
  }
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  forEachWithTag(tag, [&out](GameObject* o) { out.push_back(o); });
  return out;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (!o->destroyed_ && o->activeInHierarchy_) {
      found = o;
      break;
    }
  return found;
}

// Tag index -----------------------------------------------------------------

const std::vector<GameObject*>* Scene::tagList(const std::string& tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? nullptr : &it->second;
}

void Scene::indexTag(GameObject& o) {
  auto& list = byTag_[o.tag_];
  list.insert(std::lower_bound(list.begin(), list.end(), o.serial_, earlier), &o);
  spatial_.tagIndexed(o);
}

void Scene::unindexTag(GameObject& o, const std::string& tag) {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  auto& list = it->second;
  auto pos = std::lower_bound(list.begin(), list.end(), o.serial_, earlier);
  if (pos != list.end() && *pos == &o) list.erase(pos);
  spatial_.tagUnindexed(o, tag);
}

void Scene::tagChanged(GameObject& o, const std::string& oldTag) {
  unindexTag(o, oldTag);
  indexTag(o);
}

void Scene::parentChanged(GameObject& o, GameObject* oldParent) {
  if (!oldParent) roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
  if (!o.parent_) roots_.push_back(&o);
  spatial_.parentChanged(o, oldParent);
}

void Scene::queueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.emplace_back(&c);
}

// Hooks ---------------------------------------------------------------------

bool Scene::runsBefore(const Component* a, const Component* b) {
  const std::uint64_t sa = a->object_->serial_, sb = b->object_->serial_;
  return sa != sb ? sa < sb : a->seq_ < b->seq_;
}

template <class F>
void Scene::forEachRunnable(unsigned char skip, F&& call) {
  // Components started since the last pass join in their place.
  if (!joining_.empty()) {
    std::sort(joining_.begin(), joining_.end(), runsBefore);
    const std::ptrdiff_t middle = std::ptrdiff_t(hooked_.size());
    hooked_.insert(hooked_.end(), joining_.begin(), joining_.end());
    std::inplace_merge(hooked_.begin(), hooked_.begin() + middle, hooked_.end(), runsBefore);
    joining_.clear();
  }
  // Components started during the pass wait for the next one; nothing is freed before the end of
  // the frame, so the pointers stay valid.
  const std::size_t n = hooked_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = hooked_[i];
    // activeAndEnabled_ stands for the object being live and active and the component not
    // removed, without reading the object.
    if ((c->unhooked_ & skip) || !c->activeAndEnabled_ || !c->live_ || !c->started_) continue;
    call(*c);
  }
}

void Scene::compactHooked() {
  auto gone = [](const Component* c) {
    return c->removed_ || c->object_->destroyed_ || (c->unhooked_ & Component::kNoHooks) == Component::kNoHooks;
  };
  hooked_.erase(std::remove_if(hooked_.begin(), hooked_.end(), gone), hooked_.end());
  joining_.erase(std::remove_if(joining_.begin(), joining_.end(), gone), joining_.end());
}

void Scene::runStarts() {
  while (!pendingStart_.empty()) {
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : list) {
      Component* c = r.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      joining_.push_back(c);
      c->start();
    }
  }
}

void Scene::fixedUpdate() { forEachRunnable(Component::kNoFixedUpdate, [](Component& c) { c.fixedUpdate(); }); }
void Scene::update() { forEachRunnable(Component::kNoUpdate, [](Component& c) { c.update(); }); }
void Scene::lateUpdate() { forEachRunnable(Component::kNoLateUpdate, [](Component& c) { c.lateUpdate(); }); }
void Scene::onGUI() { forEachRunnable(Component::kNoGUI, [](Component& c) { c.onGUI(); }); }

}  // namespace cb
