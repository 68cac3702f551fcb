/*
 * Each single step (create, enable, disable, destroy) sets the component's flag and then calls its
 * hook. The transitions below decide which steps to run from the flags of the object and the
 * component. A hook may destroy a component or switch its object off, so the flags are read again
 * between steps. For one component the order is create, enable, disable, destroy, and the middle
 * two may repeat.
 */
#include "platform/core/Lifecycle.h"

#include <cstdlib>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

namespace {

#ifndef NDEBUG
[[noreturn]] void fault(const Component& c, const char* what) {
  const ComponentType* type = c.type();
  spdlog::critical("component lifecycle: {} on '{}': {}", type ? type->name : typeid(c).name(),
                   c.object().path(), what);
  std::abort();
}
#define CB_LIFECYCLE_CHECK(ok, c, what) \
  do {                                  \
    if (!(ok)) fault(c, what);          \
  } while (false)
#else
// Here the condition is dropped unevaluated, so an expression passed as ok must have no side
// effects.
#define CB_LIFECYCLE_CHECK(ok, c, what) \
  do {                                  \
  } while (false)
#endif

}  // namespace

// Single steps --------------------------------------------------------------------

void Lifecycle::create(Component& c) {
  CB_LIFECYCLE_CHECK(!c.created_, c, "onCreate runs once; it ran already");
  CB_LIFECYCLE_CHECK(!c.removed_, c, "onCreate of a destroyed component");
  // Set before the hook, so that a transition started from inside onCreate sees the component as
  // created and does not create it again.
  c.created_ = true;
  c.onCreate();
}

void Lifecycle::enable(Component& c) {
  CB_LIFECYCLE_CHECK(c.created_, c, "onEnable before onCreate: activate the object, or add the component to an active one");
  CB_LIFECYCLE_CHECK(!c.live_, c, "onEnable twice without onDisable between");
  CB_LIFECYCLE_CHECK(!c.removed_, c, "onEnable of a destroyed component");
  c.live_ = true;
  c.onEnable();
  // Queued on every enable; queueStart ignores a component already started or waiting, so enabling
  // it again does not repeat onFirstFrame.
  c.object_->scene().queueStart(c);
}

void Lifecycle::disable(Component& c) {
  CB_LIFECYCLE_CHECK(c.live_, c, "onDisable without onEnable before it");
  c.live_ = false;
  c.onDisable();
}

void Lifecycle::destroy(Component& c) {
  CB_LIFECYCLE_CHECK(c.created_, c, "onDestroy of a component that was never created");
  CB_LIFECYCLE_CHECK(!c.ended_, c, "onDestroy runs once; it ran already");
  CB_LIFECYCLE_CHECK(!c.live_, c, "onDestroy while still enabled: onDisable comes first");
  c.ended_ = true;
  c.onDestroy();
}

// Transitions ---------------------------------------------------------------------

void Lifecycle::added(Component& c) {
  SceneObject& o = *c.object_;
  if (!o.activeInTree_) return;
  create(c);
  // onCreate may have disabled or destroyed it, or deactivated its object.
  if (c.enabled_ && o.activeInTree_ && !c.removed_) enable(c);
}

void Lifecycle::activated(SceneObject& o) {
  // Hooks may add components, so walk by index.
  for (std::size_t i = 0; i < o.components_.size() && o.activeInTree_; ++i) {
    Component& c = *o.components_[i];
    if (c.removed_) continue;
    if (!c.created_) create(c);
    if (c.enabled_ && !c.live_ && o.activeInTree_ && !c.removed_) enable(c);
  }
}

void Lifecycle::deactivated(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i)
    if (Component& c = *o.components_[i]; c.live_) disable(c);
  o.scene().engine().scheduler().stopAllOn(o);
}

void Lifecycle::enabledChanged(Component& c) {
  // While the object is inactive only the flag changes; activated reads enabled_ when the object
  // comes back.
  if (!c.object_ || !c.object_->activeInTree_ || c.removed_) return;
  if (c.enabled_ && !c.live_)
    enable(c);
  else if (!c.enabled_ && c.live_)
    disable(c);
}

bool Lifecycle::firstFrame(Component& c) {
  // Cleared before the tests: a component disabled while it waited returns false here, and its
  // next enable must be able to queue it again.
  c.startQueued_ = false;
  if (c.started_ || !c.running()) return false;
  CB_LIFECYCLE_CHECK(c.live_, c, "onFirstFrame of a component that is not enabled");
  c.started_ = true;
  c.onFirstFrame();
  return true;
}

// A component whose object was never active has neither flag set and is freed without a hook.
void Lifecycle::freeComponent(Component& c) {
  CB_LIFECYCLE_CHECK(c.removed_, c, "freed without being destroyed first");
  if (c.live_) disable(c);
  if (c.created_) destroy(c);
}

// Two walks, so that each live component has had onDisable before the first onDestroy runs on this
// object.
void Lifecycle::freeObject(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i)
    if (Component& c = *o.components_[i]; c.live_) disable(c);
  for (std::size_t i = 0; i < o.components_.size(); ++i)
    if (Component& c = *o.components_[i]; c.created_) destroy(c);
}

}  // namespace cb
