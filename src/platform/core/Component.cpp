/*
 * Maintains the cached running_ flag and passes routines and delayed calls on to the engine's
 * scheduler, which it reaches through the owning object and its scene. Scheduling and cancelling
 * therefore need a component that is already attached to an object.
 */
#include "platform/core/Component.h"

#include <typeindex>

#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

Transform& Component::transform() const { return object_->transform; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Refreshed before Lifecycle is told, so running() already gives the new answer there.
  refreshRunning();
  Lifecycle::enabledChanged(*this);
}

void Component::refreshRunning() {
  running_ = enabled_ && !removed_ && alive() && object_ && object_->activeInTree();
}

RoutineHandle Component::startRoutine(Routine routine) {
  // A routine belongs to a running object: one started on an inactive object would never be resumed.
  if (!object_ || !object_->activeInTree() || !alive()) return {};
  return object_->scene().engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle h) {
  // An empty handle, as startRoutine returns when it refuses, is ignored.
  if (h) object_->scene().engine().scheduler().stop(h);
}

void Component::stopAllRoutines() { object_->scene().engine().scheduler().stopAll(*this); }

void Component::callLater(const std::string& method, float delay) {
  object_->scene().engine().scheduler().schedule(*this, method, delay, 0.f);
}

void Component::callRepeating(const std::string& method, float delay, float rate) {
  // A rate of 0 or less is passed as 0, the same request callLater makes.
  object_->scene().engine().scheduler().schedule(*this, method, delay, rate > 0 ? rate : 0.f);
}

void Component::cancelCalls(const std::string& method) {
  object_->scene().engine().scheduler().cancelCalls(*this, &method);
}

// The null name stands for calls of every method.
void Component::cancelCalls() { object_->scene().engine().scheduler().cancelCalls(*this, nullptr); }

bool Component::callPending(const std::string& method) const {
  return object_->scene().engine().scheduler().callPending(*this, method);
}

// typeid on the dereferenced object gives the most derived class, so a ShotList is looked up as
// ShotList even through a Component pointer.
const ComponentType* Component::type() const { return Registry::instance().find(std::type_index(typeid(*this))); }

}  // namespace cb
