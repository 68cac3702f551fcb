#pragma once
// What a ray cast reports.

#include <glm/glm.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace cb {

/// Whether a ray cast hits trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RayHit {
  Ref<SceneObject> object;  ///< The object of the collider hit.
  Ref<Collider> collider;
  glm::vec3 point{0.f};        ///< Where the ray meets the surface, world space.
  glm::vec3 normal{0.f};       ///< Unit surface normal there, facing the ray's origin.
  float distance = 0.f;        ///< From the ray's origin to the point.
};

}  // namespace cb
