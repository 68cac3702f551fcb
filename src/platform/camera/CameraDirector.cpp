#include "platform/camera/CameraDirector.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(CameraDirector, t) {
  t.field("defaultBlend", &CameraDirector::defaultBlend).atLeast(0);
  t.field("ignoreTimeScale", &CameraDirector::ignoreTimeScale);
}

void CameraDirector::onEnable() {
  active_.reset();
  from_.reset();
  hadCamera_ = false;
  blending_ = false;
  output_ = currentView();
  object().scene().engine().system<CameraSystem>().add(*this);
}

void CameraDirector::onDisable() { object().scene().engine().system<CameraSystem>().remove(*this); }

float CameraDirector::blendProgress() const {
  if (!blending_) return active_ ? 1.f : 0.f;
  return blendLength_ > 0.f ? std::min(blendTime_ / blendLength_, 1.f) : 1.f;
}

CameraState CameraDirector::currentView() const {
  CameraState s;
  s.position = transform().position();
  s.rotation = transform().rotation();
  if (const Camera* cam = object().get<Camera>()) s.fieldOfView = cam->fieldOfView;
  return s;
}

void CameraDirector::show(const CameraState& s) {
  output_ = s;
  transform().setPosition(s.position);
  transform().setRotation(s.rotation);
  if (Camera* cam = object().get<Camera>()) cam->fieldOfView = s.fieldOfView;
}

void CameraDirector::step(const std::vector<VirtualCamera*>& cameras, float dt) {
  // 1. The live camera with the highest priority; later activation wins a tie.
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras) {
    if (!c->isLive()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activation() > best->activation()))
      best = c;
  }
  if (!best) {
    active_.reset();
    blending_ = false;
    return;  // nothing to show: the camera stays put
  }

  // 2. A new camera: cut to the first one, blend into later ones from what is on screen now.
  if (best != active_.get()) {
    const float length = best->blendIn >= 0.f ? best->blendIn : defaultBlend;
    VirtualCamera* outgoing = active_.get();
    if (!hadCamera_ || length <= 0.f) {
      blending_ = false;
      from_.reset();
    } else {
      if (!blending_ && outgoing && outgoing->isLive()) {
        from_ = Ref<VirtualCamera>(outgoing);  // both views keep moving during the blend
        fromState_ = outgoing->state();
      } else {
        from_.reset();  // an interrupted blend, or a camera that went away, goes on from the view shown
        fromState_ = currentView();
      }
      blending_ = true;
      blendTime_ = 0.f;
      blendLength_ = length;
    }
    active_ = Ref<VirtualCamera>(best);
    hadCamera_ = true;
  }

  // 3. Show the camera, or the blend into it.
  if (!blending_) {
    show(best->state());
    return;
  }
  blendTime_ += dt;
  if (VirtualCamera* f = from_.get(); f && f->running()) fromState_ = f->state();
  if (blendTime_ >= blendLength_) {
    blending_ = false;
    from_.reset();
    show(best->state());
    return;
  }
  show(CameraState::mix(fromState_, best->state(), easeInOut(blendTime_ / blendLength_)));
}

}  // namespace cb
