/*
 * Converts between screen pixels and world points, builds the matrices for drawing, and finds the
 * main camera. The conversions share one model: a pixel becomes a -1..1 position, the tangent of
 * half the field of view and the aspect ratio turn that into camera axes, and the object's
 * rotation and position carry it into the world. worldToScreen() runs the same steps backwards.
 */
#include "platform/camera/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Camera, t) {
  t.field("fieldOfView", &Camera::fieldOfView).range(1, 179);
  t.field("nearClipPlane", &Camera::nearClipPlane).atLeast(1e-4);
  t.field("farClipPlane", &Camera::farClipPlane).atLeast(1e-4);
}

namespace {
// Screen pixel to normalised device coordinates (-1..1 across the screen).
glm::vec2 toNdc(float x, float y) {
  return {2.f * x / float(Screen::width()) - 1.f, 2.f * y / float(Screen::height()) - 1.f};
}
}  // namespace

Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  Camera* found = nullptr;
  Engine::current().scene().forEachWithTag("MainCamera", [&found](SceneObject* o) {
    // The walk goes on after a match, so later objects are skipped here to keep the first camera.
    if (found) return;
    // Straight over the components: units ask once a frame each (their bars face the camera).
    for (const auto& component : o->components())
      if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->alive() && c->enabled()) {
        found = c;
        return;
      }
  });
  return found;
}

void Camera::onCreate() {
  if (farClipPlane <= nearClipPlane)
    spdlog::error("Camera on {}: farClipPlane {} must be beyond nearClipPlane {}; drawing uses near + 0.01",
                  object().path(), farClipPlane, nearClipPlane);
}

float Camera::aspect() const { return float(Screen::width()) / float(Screen::height()); }

// Keeps the depth range above zero, which the projection divides by: near 0.3 with far 0.2 gives
// 0.31.
float Camera::farPlane() const { return std::max(farClipPlane, nearClipPlane + 0.01f); }

Ray Camera::rayThroughScreen(const glm::vec2& pixels) const {
  const glm::vec2 ndc = toNdc(pixels.x, pixels.y);
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Direction in the camera's own axes, scaled so that its z is 1.
  const glm::vec3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.f);
  const glm::quat rot = transform().rotation();
  Ray ray;
  // local has z = 1, so scaling it by nearClipPlane puts the origin on the near plane; normalising
  // it first would break that.
  ray.origin = transform().position() + rot * (local * nearClipPlane);
  ray.direction = glm::normalize(rot * local);
  return ray;
}

glm::vec3 Camera::worldToScreen(const glm::vec3& world) const {
  const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point in the camera's own plane has no screen position; nudge it off the plane.
  const float depth = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
  const glm::vec2 ndc(local.x / (depth * tanHalf * aspect()), local.y / (depth * tanHalf));
  // Returns the true local.z rather than the nudged depth. Behind the camera the negative depth
  // mirrors x and y, so callers must check z before using the pixel.
  return {(ndc.x + 1.f) * 0.5f * float(Screen::width()), (ndc.y + 1.f) * 0.5f * float(Screen::height()), local.z};
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
  const glm::vec2 ndc = toNdc(screen.x, screen.y);
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Scaling by the distance undoes the divide in worldToScreen(): at 60 degrees the top edge lies
  // 0.577 * 10 = 5.77 up at distance 10.
  const glm::vec3 local(ndc.x * tanHalf * aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
  return transform().position() + transform().rotation() * local;
}

glm::mat4 Camera::viewMatrix() const {
  const glm::mat4 toCamera = glm::mat4_cast(glm::inverse(transform().rotation())) *
                             glm::translate(glm::mat4(1.f), -transform().position());
  // The flip is applied last, once the world is in camera axes: a point 5 units ahead goes from z
  // = 5 to z = -5.
  return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * toCamera;
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farPlane());
}

}  // namespace cb
