#include "platform/camera/CameraSystem.h"

#include <algorithm>

#include "platform/camera/ShotList.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraDirector.h"
#include "platform/core/SceneObject.h"

namespace cb {

std::uint64_t CameraSystem::add(VirtualCamera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
  return nextActivation_++;
}

void CameraSystem::remove(VirtualCamera& camera) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &camera), cameras_.end());
}

void CameraSystem::add(CameraDirector& brain) {
  if (std::find(brains_.begin(), brains_.end(), &brain) == brains_.end()) brains_.push_back(&brain);
}

void CameraSystem::remove(CameraDirector& brain) {
  brains_.erase(std::remove(brains_.begin(), brains_.end(), &brain), brains_.end());
}

float CameraSystem::stepSeconds() const {
  const CameraDirector* brain = nullptr;
  if (Camera* main = Camera::main()) brain = main->object().get<CameraDirector>();
  if (!brain && !brains_.empty()) brain = brains_.front();
  const Clock& clock = engine_.clock();
  return brain && brain->ignoreTimeScale ? clock.realFrameTime : clock.frameTime;
}

void CameraSystem::lateStep() {
  if (cameras_.empty() && brains_.empty()) return;

  // 1. One step length for every camera, so blend lists keep time with the brain.
  const float dt = stepSeconds();

  // 2. Blend lists claim their cameras before anyone is chosen.
  std::vector<ShotList*> lists;
  for (VirtualCamera* c : cameras_)
    if (auto* list = dynamic_cast<ShotList*>(c)) {
      list->claimCameras();
      lists.push_back(list);
    }

  // 3. Place the plain cameras (blend-list steps among them), then the lists that mix them.
  //    Hooks cannot run here, so the registration list stays as it is during the walk.
  for (VirtualCamera* c : cameras_)
    if (!dynamic_cast<ShotList*>(c)) c->updateState(dt);
  for (ShotList* list : lists) list->updateState(dt);

  // 4. Each brain shows its choice.
  const std::vector<VirtualCamera*> candidates = cameras_;
  for (CameraDirector* brain : std::vector<CameraDirector*>(brains_)) brain->step(candidates, dt);
}

}  // namespace cb
