#pragma once
// Colliders: the shapes of scene objects for ray casts, trigger contacts and
// rigid bodies. Shapes follow their object's transform (position, rotation and
// scale) every physics step. A disabled collider (or one on an inactive
// object) takes no part in ray casts or contacts.
//
// The fields below are the contract other facilities rely on (navigation reads
// the box of the "Battle ground" objects and of obstacles; drawing reads sizes).

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class Collider : public Component {
 public:
  glm::vec3 center{0.f};   ///< Shape centre in the object's local space.
  bool isTrigger = false;  ///< Reports contacts through onTriggerEnter instead of colliding.

  /// World-space axis-aligned bounds of the shape.
  virtual void worldBounds(glm::vec3& min, glm::vec3& max) const = 0;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.f};  ///< Full extents in local space, before the object's scale. [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: >= 0]
  float height = 2.f;   ///< End to end, along the local Y axis. [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
};

}  // namespace cb
