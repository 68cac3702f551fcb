#pragma once
// Puts the main camera where the virtual cameras say. Sits on the camera's
// object; each camera step it takes the live virtual camera with the highest
// priority (on a tie, the most recently activated) and moves its object and
// the Camera's field of view there. When that camera changes, the brain
// blends from the view it shows at that moment into the new camera's view
// with an ease in/out over the new camera's blendIn time, or defaultBlend;
// 0 cuts. The first camera after the brain is enabled is cut to. With no live
// virtual camera the main camera stays where it is.

#include "platform/camera/VirtualCamera.h"

namespace cb {

class CameraDirector : public Component {
 public:
  float defaultBlend = 2.f;      ///< Seconds of a blend between virtual cameras; 0 cuts. [Limit: >= 0]
  bool ignoreTimeScale = false;  ///< Blend on unscaled time, so views change while the game is paused.

  /// The camera being shown or blended into; nullptr before the first one.
  VirtualCamera* activeCamera() const { return active_.get(); }
  bool isBlending() const { return blending_; }
  /// Progress of the running blend, 0..1 before easing.
  float blendProgress() const;
  /// The view shown after the last camera step.
  const CameraState& output() const { return output_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class CameraSystem;
  void step(const std::vector<VirtualCamera*>& cameras, float dt);
  CameraState currentView() const;
  void show(const CameraState& s);

  Ref<VirtualCamera> active_;
  bool hadCamera_ = false;
  bool blending_ = false;
  Ref<VirtualCamera> from_;  // outgoing camera while it stays live
  CameraState fromState_;    // outgoing view, kept up to date while `from_` lives
  float blendTime_ = 0.f;
  float blendLength_ = 0.f;
  CameraState output_;
};

}  // namespace cb
