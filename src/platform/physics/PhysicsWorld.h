#pragma once
// The physics world of an engine: a Bullet dynamics world holding the enabled
// colliders and rigid bodies of the scene. It is created on first use (the
// first collider or rigid body that wakes, or the first query), as
// engine.system<PhysicsWorld>().
//
// Each physics step (after onPhysicsStep):
//   1. colliders follow their transforms and size fields (only those that
//      changed are touched, so thousands of standing units cost little); the
//      bounds of static and kinematic ones are updated right then, and only
//      simulated bodies get new bounds inside the step;
//   2. the forces due are applied and the world advances one fixed step;
//   3. rigid bodies write their position and rotation back to their transforms;
//   4. trigger contacts that began in this step are delivered.
//
// Contact rule. A trigger contact starts when two colliders begin to overlap,
// at least one of them is a trigger, and at least one of them belongs to an
// object with a rigid body (kinematic or not). onTriggerEnter(other) is then
// called on every live component of each of the two objects (disabled ones
// too, so that a handler may enable itself), once; it is called again only
// after the two have separated and touch again, or after one of them was
// disabled and enabled again. Two colliders without rigid bodies never report
// each other whatever moves them, so units walking into each other cost nothing.
// Colliders of the same object never meet, nor does a rigid body meet the
// static colliders of its own children.
//
// Queries see the colliders where their transforms are at the time of the
// query, except for transforms moved after an earlier query in the same frame
// phase (between two physics steps, or between the last step and the end of
// the frame); Physics::syncTransforms() catches those up.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/physics/RayHit.h"

namespace cb {

class Collider;
class Rigidbody;
struct PhysicsProxy;

class PhysicsWorld final : public Subsystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  /// After the other physics-step users (path agents), so contacts see where they moved to.
  int order() const override { return 100; }
  void physicsStep(float dt) override;
  void objectFreed(SceneObject& object) override;

  bool raycast(const Ray& ray, float maxDistance, RayHit& hit, QueryTriggers triggers);
  std::vector<RayHit> raycastAll(const Ray& ray, float maxDistance, QueryTriggers triggers);
  void syncTransforms();

  glm::vec3 gravity() const;
  void setGravity(const glm::vec3& g);
  /// Colliders in the world (enabled, on active objects).
  std::size_t colliderCount() const;
  /// Collision shapes held: one for each kind and size that some body has now.
  std::size_t shapeCount() const;
  /// A kinematic body's velocity over the last step, when the world left it to be worked out on
  /// demand (no body in the world could feel it); false when Bullet's own figures hold.
  bool kinematicVelocity(const PhysicsProxy& p, glm::vec3& linear, glm::vec3& angular) const;

  // Called by Collider and Rigidbody as they are enabled and disabled.
  void add(Collider& collider);
  void remove(Collider& collider);
  void add(Rigidbody& body);
  void remove(Rigidbody& body);

 private:
  struct Impl;
  struct Contact;

  PhysicsProxy* newProxy(Collider* collider, Rigidbody* body, SceneObject& object);
  void destroyProxy(PhysicsProxy* p);
  void attach(Rigidbody& body);
  void build(PhysicsProxy& p);
  void unbuild(PhysicsProxy& p);
  void rebuild(PhysicsProxy& p);
  void makeKinematicsRigid();
  void refresh(PhysicsProxy& p);
  /// The pose and fields of the collider to Bullet. `alone` (on a worker): leaves a proxy whose size
  /// or shape changed untouched, and returns false.
  bool place(PhysicsProxy& p, const glm::mat4& matrix, bool moved, bool alone);
  void syncInTurn();
  void syncSpread();
  /// A proxy after a worker's part of a spread sync.
  enum class Placed : std::uint8_t { Unchanged, Bounds, TooLarge, OnMainThread };
  struct Bounds;
  Placed placeAlone(PhysicsProxy& p, Bounds& bounds);
  void applyBodySettings(PhysicsProxy& p);
  void saveMotion(PhysicsProxy& p);
  void checkSize(Collider& c, const glm::vec3& dims);
  void dropContacts(std::uint64_t id);
  void prepareQuery();
  void deliverContacts();
  bool clipRay(const Ray& ray, float maxDistance, glm::vec3& dir, float& length) const;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cb
