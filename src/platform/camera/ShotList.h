#pragma once
// A virtual camera that plays a sequence of other virtual cameras (usually its
// children): it shows the first for its hold time, then blends into the next
// over that step's blend time, holds it, and so on. Played once, it stays on
// the last camera; looping, it blends from the last back into the first with
// the first step's blend time and goes round again. The sequence starts over
// each time the blend list is enabled.
//
// The cameras of the steps belong to the list while it is live: the brain
// never shows them on their own, only through the list (which takes part in
// the brain's choice with its own priority). A step whose camera is gone or
// disabled is skipped. Unlike a plain virtual camera, the list does not move
// its own transform.

#include <vector>

#include "platform/camera/VirtualCamera.h"

namespace cb {

struct Shot {
  Ref<VirtualCamera> camera;
  float hold = 2.f;   ///< Seconds at this camera once the blend into it is done. [Limit: >= 0]
  float blend = 0.f;  ///< Seconds of the ease in/out blend from the previous step; 0 cuts. [Limit: >= 0]
  static void describe(StructFields<Shot>& f);
};

class ShotList : public VirtualCamera {
 public:
  std::vector<Shot> steps;
  bool loop = false;

  /// Index into steps of the camera being shown or blended into.
  int currentStep() const { return step_; }
  /// Seconds into the current step (its blend, then its hold).
  float stepTime() const { return stepTime_; }
  /// Whether the current step is still blending in from the previous one.
  bool isBlending() const;

  void onEnable() override;

 protected:
  void updateState(float dt) override;

 private:
  friend class CameraSystem;
  bool usable(int i) const;
  int nextUsable(int from, bool& wrapped) const;
  int previousUsable(int from) const;
  float blendOf(int i) const;
  void show(const CameraState& s);
  /// Marks the step cameras as run by this list.
  void claimCameras();

  int step_ = -1;  // -1: not started
  float stepTime_ = 0.f;
  bool firstPass_ = true;
};

}  // namespace cb
