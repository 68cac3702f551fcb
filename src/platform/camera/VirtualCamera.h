#pragma once
// A virtual camera: a candidate view that a CameraDirector may hand to the main
// camera. Among the live virtual cameras (enabled, on an active object, not
// run by a blend list) the brain shows the one with the highest priority; on
// a tie, the one activated most recently. Raising a priority is not an
// activation.
//
// Each camera step a live virtual camera places itself: with a follow target
// it stands at the target plus followOffset, otherwise where its transform
// is; with a look-at target it turns toward it, otherwise it keeps its
// transform's rotation. It writes that pose back to its own transform.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class SceneObject;
class ShotList;
class CameraSystem;

/// Where a camera stands and what it sees.
struct CameraState {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  float fieldOfView = 60.f;  ///< Vertical, degrees.

  /// `a` at weight 0, `b` at weight 1 (linear position and lens, spherical rotation).
  static CameraState mix(const CameraState& a, const CameraState& b, float weight);
};

/// The ease in/out curve of camera blends: 0 at 0, 1 at 1, flat at both ends.
float easeInOut(float t);

/// The axes followOffset is measured in.
enum class FollowSpace {
  World,      ///< World axes: the camera keeps its bearing however the target turns.
  TargetYaw,  ///< The target's heading with world up: the camera stays behind a turning unit.
  Target,     ///< The target's full rotation.
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  Ref<SceneObject> follow;  ///< Stand relative to this object; none: stay at the own transform.
  Ref<SceneObject> lookAt;  ///< Turn toward this object; none: keep the own rotation.
  glm::vec3 followOffset{0.f, 0.f, -10.f};
  FollowSpace followSpace = FollowSpace::TargetYaw;
  float fieldOfView = 60.f;  ///< Vertical, degrees. [Limit: 1..179]
  float blendIn = -1.f;      ///< Seconds of the blend when this camera takes over; below 0: the brain's default.

  /// The pose and lens computed in the last camera step (or on enable).
  const CameraState& state() const { return state_; }
  /// Enabled on an active object and not run by a live blend list.
  bool isLive() const;
  /// Order of the last activation; a higher number was activated later.
  std::uint64_t activation() const { return activation_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  friend class CameraSystem;
  friend class ShotList;
  /// Computes state_ for this step and places the transform there.
  virtual void updateState(float dt);
  /// State from the targets and the own transform, without moving anything.
  CameraState poseFromTargets() const;
  void place(const CameraState& s);

  CameraState state_;

 private:
  std::uint64_t activation_ = 0;
  Ref<ShotList> manager_;  // the blend list that runs this camera, if any
};

template <>
struct FieldCodec<FollowSpace> {
  static const char* kind() { return "follow space (\"world\", \"target yaw\" or \"target\")"; }
  static void read(FollowSpace& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
