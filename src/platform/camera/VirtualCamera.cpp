/*
 * Turns the optional follow and look-at targets into a pose and lens, kept in state_ for whoever
 * shows or mixes the camera. Enabling registers the camera with CameraSystem and computes a first
 * pose without moving the transform. After that, updateState recomputes the pose in each camera
 * step and writes it back to the transform. A camera run by a ShotList is still updated this way,
 * but does not count as live.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>

#include "platform/camera/ShotList.h"
#include "platform/camera/CameraSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(VirtualCamera, t) {
  t.field("priority", &VirtualCamera::priority);
  t.field("follow", &VirtualCamera::follow);
  t.field("lookAt", &VirtualCamera::lookAt);
  t.field("followOffset", &VirtualCamera::followOffset);
  t.field("followSpace", &VirtualCamera::followSpace);
  t.field("fieldOfView", &VirtualCamera::fieldOfView).range(1, 179);
  t.field("blendIn", &VirtualCamera::blendIn);
}

void FieldCodec<FollowSpace>::read(FollowSpace& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  static const std::vector<std::pair<std::string, FollowSpace>> kNames = {
      {"world", FollowSpace::World}, {"target yaw", FollowSpace::TargetYaw}, {"target", FollowSpace::Target}};
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto name = j.get<std::string>();
  for (const auto& [n, value] : kNames)
    if (n == name) {
      v = value;
      return;
    }
  ctx.fail(p, "unknown follow space '" + name + "'; use \"world\", \"target yaw\" or \"target\"");
}

CameraState CameraState::mix(const CameraState& a, const CameraState& b, float w) {
  CameraState out;
  out.position = glm::mix(a.position, b.position, w);
  out.rotation = glm::slerp(a.rotation, b.rotation, w);
  out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w;
  return out;
}

float easeInOut(float t) {
  t = std::clamp(t, 0.f, 1.f);
  // The clamp keeps weights outside 0..1 from overshooting the blend. At t = 0.25 the result is
  // 0.0625 * 2.5 = 0.15625, slower than linear near the ends.
  return t * t * (3.f - 2.f * t);
}

bool VirtualCamera::isLive() const {
  if (!running()) return false;
  const ShotList* m = manager_.get();
  // manager_ is not cleared when the list stops; the claim simply lapses once the list is no
  // longer running.
  return !(m && m->running());
}

void VirtualCamera::onEnable() {
  activation_ = object().scene().engine().system<CameraSystem>().add(*this);
  state_ = poseFromTargets();
}

void VirtualCamera::onDisable() { object().scene().engine().system<CameraSystem>().remove(*this); }

CameraState VirtualCamera::poseFromTargets() const {
  CameraState s;
  s.fieldOfView = fieldOfView;
  s.position = transform().position();
  s.rotation = transform().rotation();
  if (SceneObject* f = follow.get()) {
    glm::quat axes(1.f, 0.f, 0.f, 0.f);
    if (followSpace == FollowSpace::Target) {
      axes = f->transform.rotation();
    } else if (followSpace == FollowSpace::TargetYaw) {
      const glm::vec3 fwd = f->transform.forward();
      // A target facing almost straight up or down has no heading, so the offset stays in world
      // axes. Facing +X, the yaw is 90 degrees and an offset of (0, 0, -10) becomes (-10, 0, 0),
      // which is behind the target.
      if (fwd.x * fwd.x + fwd.z * fwd.z > 1e-10f)
        axes = glm::angleAxis(std::atan2(fwd.x, fwd.z), glm::vec3(0.f, 1.f, 0.f));
    }
    s.position = f->transform.position() + axes * followOffset;
  }
  if (SceneObject* l = lookAt.get()) {
    // Measured from the position after the follow offset, so the follow step has to come first.
    const glm::vec3 dir = l->transform.position() - s.position;
    if (glm::dot(dir, dir) > 1e-12f) {
      const glm::vec3 fwd = glm::normalize(dir);
      glm::vec3 right = glm::cross(glm::vec3(0.f, 1.f, 0.f), fwd);
      if (glm::dot(right, right) < 1e-12f) right = s.rotation * glm::vec3(1.f, 0.f, 0.f);  // looking straight up or down
      right = glm::normalize(right);
      s.rotation = glm::quat_cast(glm::mat3(right, glm::cross(fwd, right), fwd));
    }
  }
  return s;
}

void VirtualCamera::place(const CameraState& s) {
  state_ = s;
  transform().setPosition(s.position);
  transform().setRotation(s.rotation);
}

void VirtualCamera::updateState(float) { place(poseFromTargets()); }

}  // namespace cb
