#pragma once
// The Bullet side of one collider, or of a rigid body without a collider.
// Internal to platform/physics: game code sees Collider and Rigidbody only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

class Collider;
class SceneObject;
class Rigidbody;

struct PhysicsProxy {
  enum class Kind { Static, Kinematic, Dynamic };

  Collider* collider = nullptr;  ///< Null for a rigid body with no collider (a point mass).
  Rigidbody* body = nullptr;     ///< The rigid body this proxy carries, if any.
  SceneObject* object = nullptr;
  Kind kind = Kind::Static;
  bool trigger = false;
  bool responds = false;    ///< A simulated body with a shape that is no trigger: contacts push it.
  std::uint64_t id = 0;     ///< Contact identity (the collider's), 0 without a collider.
  std::size_t index = 0;    ///< Place in the world's list.

  btCollisionShape* shape = nullptr;  ///< The world's, shared by every body of its kind and size.
  /// A btRigidBody for a simulated body, and for a kinematic one once the world has a body that
  /// its push could move (see PhysicsWorld::build); a plain collision object otherwise.
  std::unique_ptr<btCollisionObject> bullet;

  // What the Bullet side was last built from, so that nothing is redone while
  // nothing changes.
  glm::mat4 matrix{0.f};          ///< The object's local-to-world matrix.
  glm::vec3 center{0.f};          ///< Collider centre field.
  glm::vec3 dims{0.f};            ///< Collider size fields.
  glm::vec3 shapeDims{-1.f};      ///< The shape in world units (Collider::worldDimensions).
  glm::vec3 offset{0.f};          ///< Shape centre from the object origin in the object's axes, scaled.
  float mass = 0.f;
  bool useGravity = true;
  /// A kinematic body's place at the step before the last, kept when the world left its velocity
  /// to be worked out on demand (see PhysicsWorld::kinematicVelocity), and that step's number.
  btTransform stepFrom = btTransform::getIdentity();
  std::uint64_t stepFromAt = 0;

  btRigidBody* rigid() const { return bullet ? btRigidBody::upcast(bullet.get()) : nullptr; }
};

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace cb
