#include "platform/core/Component.h"

#include <typeindex>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"

namespace cb {

Transform& Component::transform() const { return object_->transform; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshActiveAndEnabled();
  if (!object_ || !object_->activeInHierarchy() || removed_) return;
  if (on && !live_) {
    live_ = true;
    onEnable();
    object_->scene().queueStart(*this);
  } else if (!on && live_) {
    live_ = false;
    onDisable();
  }
}

void Component::refreshActiveAndEnabled() {
  activeAndEnabled_ = enabled_ && !removed_ && alive() && object_ && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
  // Like the engine this mirrors, a routine cannot start on an inactive object.
  if (!object_ || !object_->activeInHierarchy() || !alive()) return {};
  return object_->scene().engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle h) {
  if (h) object_->scene().engine().scheduler().stop(h);
}

void Component::stopAllRoutines() { object_->scene().engine().scheduler().stopAll(*this); }

void Component::invoke(const std::string& method, float delay) {
  object_->scene().engine().scheduler().invoke(*this, method, delay, 0.f);
}

void Component::invokeRepeating(const std::string& method, float delay, float rate) {
  object_->scene().engine().scheduler().invoke(*this, method, delay, rate > 0 ? rate : 0.f);
}

void Component::cancelInvoke(const std::string& method) {
  object_->scene().engine().scheduler().cancelInvoke(*this, &method);
}

void Component::cancelInvoke() { object_->scene().engine().scheduler().cancelInvoke(*this, nullptr); }

bool Component::isInvoking(const std::string& method) const {
  return object_->scene().engine().scheduler().isInvoking(*this, method);
}

const ComponentType* Component::type() const { return Registry::instance().find(std::type_index(typeid(*this))); }

}  // namespace cb
