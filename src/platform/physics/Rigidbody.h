#pragma once
// A rigid body: the object is moved by the physics world (gravity, forces,
// collisions with non-trigger colliders) and the simulated position and
// rotation are written back to its transform after each physics step.
//
// The body takes its shape from the first enabled collider on its own object
// (a body with no collider is a point mass that meets nothing). Further
// colliders on the object, and colliders on its children, ride along with the
// transform and never collide with their own body.
//
// A kinematic body is moved by its transform only, like a static collider,
// but it still pushes other bodies and meets static triggers (see
// PhysicsWorld.h for the contact rule).

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

struct PhysicsProxy;

/// How addForce treats its vector.
enum class ForceMode {
  Force,          ///< Newtons, acting for the next physics step only: dv = F / m · dt.
  Acceleration,   ///< m/s², for the next physics step, whatever the mass: dv = a · dt.
  Impulse,        ///< N·s, at once: dv = J / m.
  VelocityChange  ///< m/s, at once: dv = v.
};

class Rigidbody : public Component {
 public:
  float mass = 1.f;           ///< kg. [Limit: > 0]
  float drag = 0.f;           ///< Per second: each step divides the velocity by (1 + drag · step). [Limit: >= 0]
  float angularDrag = 0.05f;  ///< The same for the spin. [Limit: >= 0]
  bool useGravity = true;     ///< Falls at 9.81 m/s² (the world's gravity).
  bool isKinematic = false;   ///< Moved by its transform only; forces and gravity do nothing.

  /// World velocity in m/s (a kinematic body reports how its transform moved in the last step).
  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  /// World spin in radians per second.
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& w);

  /// Adds a force at the centre of the body. Forces and accelerations act during
  /// the next physics step and are then gone (a frame without a step keeps them
  /// due); impulses and velocity changes apply at once. Ignored while kinematic
  /// or while the body is not in the world (disabled or on an inactive object).
  void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsProxy* proxy_ = nullptr;  // the Bullet body carrying it, while in the world
  glm::vec3 velocity_{0.f};        // kept while the body is out of the world or rebuilt
  glm::vec3 angularVelocity_{0.f};
  glm::vec3 force_{0.f};           // due in the next physics step, newtons
};

}  // namespace cb
