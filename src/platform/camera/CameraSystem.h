#pragma once
// Drives the virtual cameras and the camera brains once per frame, after
// every afterFrame and after the other subsystems' late steps, so that the
// cameras see where everything ended up this frame.
//
// Camera step:
//   1. pick the step length: unscaled when the main camera's brain ignores
//      time scale, else scaled;
//   2. let each live blend list claim the cameras it runs;
//   3. place every live virtual camera, plain ones first, then the blend lists
//      (which mix the poses of their cameras);
//   4. let each brain choose its camera, blend, and move its camera.

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"

namespace cb {

class VirtualCamera;
class ShotList;
class CameraDirector;

class CameraSystem : public Subsystem {
 public:
  explicit CameraSystem(Engine& engine) : engine_(engine) {}
  /// Late: after navigation, physics and animation have placed things.
  int order() const override { return 1000; }
  void lateStep() override;

  /// The virtual cameras currently enabled on active objects, in activation order.
  const std::vector<VirtualCamera*>& cameras() const { return cameras_; }

  // Registration, from the components' onEnable and onDisable.
  std::uint64_t add(VirtualCamera& camera);
  void remove(VirtualCamera& camera);
  void add(CameraDirector& brain);
  void remove(CameraDirector& brain);

 private:
  float stepSeconds() const;

  Engine& engine_;
  std::vector<VirtualCamera*> cameras_;
  std::vector<CameraDirector*> brains_;
  std::uint64_t nextActivation_ = 1;
};

}  // namespace cb
