#include "platform/camera/ShotList.h"

#include "platform/scene/Registry.h"

namespace cb {

void Shot::describe(StructFields<Shot>& f) {
  f.field("camera", &Shot::camera);
  f.field("hold", &Shot::hold);
  f.field("blend", &Shot::blend);
}

CB_COMPONENT(ShotList, t) {
  t.inherits<VirtualCamera>();
  t.field("steps", &ShotList::steps);
  t.field("loop", &ShotList::loop);
}

void ShotList::onEnable() {
  VirtualCamera::onEnable();
  step_ = -1;
  stepTime_ = 0.f;
  firstPass_ = true;
}

bool ShotList::usable(int i) const {
  const VirtualCamera* c = steps[std::size_t(i)].camera.get();
  return c && c != this && c->running();
}

int ShotList::nextUsable(int from, bool& wrapped) const {
  wrapped = false;
  const int n = int(steps.size());
  for (int k = 1; k <= n; ++k) {
    int i = from + k;
    if (i >= n) {
      if (!loop && from >= 0) return -1;
      i -= n;
      if (from >= 0) wrapped = true;
    }
    if (usable(i)) return i;
  }
  return -1;
}

int ShotList::previousUsable(int from) const {
  const int n = int(steps.size());
  for (int k = 1; k < n; ++k) {
    int i = from - k;
    if (i < 0) {
      if (firstPass_ || !loop) return -1;
      i += n;
    }
    if (usable(i)) return i;
  }
  return -1;
}

float ShotList::blendOf(int i) const {
  if (firstPass_) {
    bool wrapped = false;
    if (i == nextUsable(-1, wrapped)) return 0.f;  // the sequence opens on its first camera
  }
  return std::max(steps[std::size_t(i)].blend, 0.f);
}

// The list's own transform stays put: its cameras are usually its children,
// and moving it would carry them along.
void ShotList::show(const CameraState& s) { state_ = s; }

bool ShotList::isBlending() const { return step_ >= 0 && stepTime_ < blendOf(step_); }

void ShotList::claimCameras() {
  for (const Shot& s : steps)
    if (VirtualCamera* c = s.camera.get(); c && c != this) c->manager_ = Ref<ShotList>(this);
}

void ShotList::updateState(float dt) {
  claimCameras();
  bool wrapped = false;

  // 1. Start on the first usable step; the list's clock starts at 0 in the step it was enabled.
  if (step_ < 0 || step_ >= int(steps.size())) {
    step_ = nextUsable(-1, wrapped);
    stepTime_ = 0.f;
    firstPass_ = true;
  } else {
    stepTime_ += dt;
  }
  if (step_ < 0) {  // nothing to show: stay where the list stands
    show(poseFromTargets());
    return;
  }

  // 2. A step whose camera went away counts as over.
  if (!usable(step_)) {
    const int next = nextUsable(step_, wrapped);
    if (next < 0) {
      step_ = -1;
      show(poseFromTargets());
      return;
    }
    if (wrapped) firstPass_ = false;
    step_ = next;
    stepTime_ = 0.f;
  }

  // 3. Move on through the steps this step's time has used up. Bounded, so a
  //    looping list whose steps all last 0 s stops on a camera instead of spinning.
  for (std::size_t guard = 0; guard < 2 * steps.size() + 2; ++guard) {
    const float length = blendOf(step_) + std::max(steps[std::size_t(step_)].hold, 0.f);
    if (stepTime_ < length) break;
    const int next = nextUsable(step_, wrapped);
    if (next < 0) break;  // played once: stay on the last camera
    stepTime_ -= length;
    if (wrapped) firstPass_ = false;
    step_ = next;
  }

  // 4. Show the step's camera, blended in from the previous one while its blend runs.
  const CameraState& to = steps[std::size_t(step_)].camera->state();
  const float blend = blendOf(step_);
  const int prev = previousUsable(step_);
  if (stepTime_ < blend && prev >= 0) {
    show(CameraState::mix(steps[std::size_t(prev)].camera->state(), to, easeInOut(stepTime_ / blend)));
  } else {
    show(to);
  }
}

}  // namespace cb
