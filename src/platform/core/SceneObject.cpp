/*
 * Keeps one object's place in the hierarchy, its tag and its components in step with what the
 * scene knows of them. A change of activation or parent ends in refreshActiveInTree(), which
 * carries the new state down the subtree and tells components, spatial index and lifecycle hooks
 * where it differs. Tag, parent and movement changes are passed on to the scene or its index.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace cb {

SceneObject::SceneObject(Scene& scene, std::string n, std::uint64_t serial)
    : name(std::move(n)), scene_(scene), serial_(serial), tag_(&scene.tagText("Untagged")) {}

SceneObject::~SceneObject() = default;

void SceneObject::setTag(std::string t) {
  if (t == *tag_ || destroyed_) return;  // a destroyed object keeps its place in the index until freed
  // This reference stays good after tag_ is repointed, because the scene keeps each tag's text for
  // its own lifetime.
  const std::string& old = *tag_;
  tag_ = &scene_.tagText(std::move(t));
  scene_.tagChanged(*this, old);
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  refreshActiveInTree(true);
}

void SceneObject::refreshActiveInTree(bool notify) {
  // Reads the parent's stored flag, so a parent must be refreshed before its children.
  const bool now = built_ && !destroyed_ && active_ && (!parent_ || parent_->activeInTree_);
  if (now != activeInTree_) {
    activeInTree_ = now;
    if (now) ++scene_.wakes_[Scene::wakeCount(name)];
    for (const auto& c : components_) c->refreshRunning();
    if (spatialSlot_ >= 0) scene_.spatial().activationChanged(*this);
    if (notify && now)
      Lifecycle::activated(*this);
    else if (notify && !now)
      Lifecycle::deactivated(*this);
  }
  // Walks a copy, since hooks run during the walk may change children_; the parent check skips a
  // child that has moved elsewhere meanwhile.
  const auto kids = children_;
  for (SceneObject* k : kids)
    if (k->parent_ == this) k->refreshActiveInTree(notify);
}

void SceneObject::setParent(SceneObject* p, bool keepWorldPosition) {
  if (p == parent_ || p == this || (p && p->isChildOf(*this))) return;
  // Read before relinking, while the old parent still determines the world placement.
  const glm::vec3 pos = transform.position();
  const glm::quat rot = transform.rotation();
  const glm::vec3 scale = transform.worldScale();
  SceneObject* old = parent_;
  if (old) old->children_.erase(std::remove(old->children_.begin(), old->children_.end(), this), old->children_.end());
  parent_ = p;
  if (p) p->children_.push_back(this);
  scene_.parentChanged(*this, old);
  if (keepWorldPosition) {
    transform.setPosition(pos);
    transform.setRotation(rot);
    const glm::vec3 ps = p ? p->transform.worldScale() : glm::vec3(1.f);
    // World scale 2 under a parent of scale 4 gives local scale 0.5; the floor avoids dividing by
    // zero.
    transform.setLocalScale(scale / glm::max(ps, glm::vec3(1e-6f)));
  }
  refreshActiveInTree(true);
}

void SceneObject::moved(bool self) {
  if (spatialSlot_ >= 0) scene_.spatial().moved(*this, self);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Takes the first live child matching each name and does not back up to try a same-named sibling.
// An empty path gives nullptr, while "Panel/" gives Panel.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* o = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (SceneObject* c : o->children_)
      if (!c->destroyed_ && c->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    o = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return o == this ? nullptr : const_cast<SceneObject*>(o);
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name : "/" + name;
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

Component* SceneObject::add(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->seq_ = scene_.nextComponentSeq_++;
  raw->refreshRunning();
  components_.push_back(std::move(c));
  Lifecycle::added(*raw);
  return raw;
}

bool SceneObject::callMethod(const std::string& method) {
  bool any = false;
  // Indexed, with the size read again each turn, so a method that adds components does not break
  // the loop.
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->removed_) any = invokeMethod(*components_[i], method) || any;
  return any;
}

bool SceneObject::callMethod(const std::string& method, const std::string& arg) {
  bool any = false;
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->removed_) any = invokeMethod(*components_[i], method, MethodArg(arg)) || any;
  return any;
}

// Children are not visited and activeInTree_ keeps its value, so searches must test destroyed_ as
// well.
void SceneObject::markDestroyed() {
  destroyed_ = true;
  if (spatialSlot_ >= 0) scene_.spatial().destroyed(*this);
  kill();
  for (auto& c : components_) {
    c->kill();
    c->running_ = false;
  }
}

}  // namespace cb
