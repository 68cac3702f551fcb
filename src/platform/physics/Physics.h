#pragma once
// Physics queries on the current engine's world (platform/physics/PhysicsWorld.h).
//
//   RayHit hit;
//   if (Physics::raycast(camera.rayThroughScreen(pointer), Physics::kInfinity, hit) &&
//       hit.object->hasTag("Battle ground")) place(hit.point);

#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Geometry.h"
#include "platform/physics/RayHit.h"

namespace cb {

struct Physics {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// The nearest collider the ray meets within maxDistance, or false. Trigger
  /// colliders are passed through unless `triggers` is Collide. A ray that
  /// starts inside a collider does not hit that collider.
  static bool raycast(const Ray& ray, float maxDistance, RayHit& hit,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool raycast(const Ray& ray, RayHit& hit) { return raycast(ray, kInfinity, hit); }
  /// Every collider the ray meets within maxDistance, nearest first.
  static std::vector<RayHit> raycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            QueryTriggers triggers = QueryTriggers::Ignore);

  /// Brings the colliders up to date with transforms moved since the last query
  /// of this frame phase (queries do it themselves once per phase).
  static void syncTransforms();

  static glm::vec3 gravity();
  static void setGravity(const glm::vec3& g);
};

}  // namespace cb
