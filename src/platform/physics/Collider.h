#pragma once
// Colliders: the shapes of scene objects for ray casts, trigger contacts and
// rigid bodies. Shapes follow their object's transform (position, rotation and
// scale) every physics step. A disabled collider (or one on an inactive
// object) takes no part in ray casts or contacts.
//
// The fields below are the contract other facilities rely on (navigation reads
// the box of the "Battle ground" objects and of obstacles; drawing reads sizes).
//
// A collider with no Rigidbody on its object is static: it goes where its
// transform goes (a unit moved by its path agent, the ground) and is never
// pushed. The ground is such a static BoxCollider, usually a thin wide box.
// Sizes are taken by absolute value; a negative one is reported once.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class Rigidbody;
struct PhysicsProxy;

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule };

  glm::vec3 center{0.f};   ///< Shape centre in the object's local space.
  bool isTrigger = false;  ///< Reports contacts through onTriggerEnter instead of colliding.

  /// World-space axis-aligned bounds of the shape.
  virtual void worldBounds(glm::vec3& min, glm::vec3& max) const = 0;

  virtual Shape shape() const = 0;
  /// The shape's own size fields: box size; sphere (radius, 0, 0); capsule (radius, height, 0).
  virtual glm::vec3 dimensions() const = 0;
  /// The shape in world units under a world scale: box half extents; sphere
  /// (radius, 0, 0); capsule (radius, half length of its straight part, 0).
  glm::vec3 worldDimensions(const glm::vec3& worldScale) const;
  /// The shape centre in world space.
  glm::vec3 worldCenter() const;

  /// The rigid body that moves this collider, or nullptr for a static one.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsProxy* proxy_ = nullptr;  // set while the physics world holds the collider
  std::uint64_t contactId_ = 0;    // stable across rebuilds, so a rebuild starts no new contact
  bool warnedNegative_ = false;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.f};  ///< Full extents in local space, before the object's scale. [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
  Shape shape() const override { return Shape::Box; }
  glm::vec3 dimensions() const override { return size; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
  Shape shape() const override { return Shape::Sphere; }
  glm::vec3 dimensions() const override { return {radius, 0.f, 0.f}; }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  ///< [Limit: >= 0]
  float height = 2.f;   ///< End to end, along the local Y axis. [Limit: >= 0]
  void worldBounds(glm::vec3& min, glm::vec3& max) const override;
  Shape shape() const override { return Shape::Capsule; }
  glm::vec3 dimensions() const override { return {radius, height, 0.f}; }
};

}  // namespace cb
