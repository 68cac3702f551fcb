/*
 * Passes velocity, spin and forces between a component and the Bullet body that carries it.
 * Setters always store the value in the component, and pass it on at once only to a dynamic body.
 * Getters read the stored value while there is no proxy or it is static. Forces add up in force_
 * for the next physics step, while impulses go through setVelocity.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Registry.h"

namespace cb {

glm::vec3 Rigidbody::velocity() const {
  if (!proxy_ || proxy_->kind == PhysicsProxy::Kind::Static) return velocity_;
  glm::vec3 linear, angular;
  // Asked first, because Bullet's own velocity does not hold for a kinematic body whose motion the
  // world left to be worked out on demand.
  if (object().scene().engine().system<PhysicsWorld>().kinematicVelocity(*proxy_, linear, angular)) return linear;
  const btRigidBody* b = proxy_->rigid();
  return b ? toGlm(b->getLinearVelocity()) : glm::vec3(0.f);
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  velocity_ = v;
  if (proxy_ && proxy_->kind == PhysicsProxy::Kind::Dynamic) {
    proxy_->rigid()->setLinearVelocity(toBt(v));
    // Bullet does not integrate a sleeping body, so without this the new velocity would have no
    // effect.
    proxy_->rigid()->activate(true);
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (!proxy_ || proxy_->kind == PhysicsProxy::Kind::Static) return angularVelocity_;
  glm::vec3 linear, angular;
  if (object().scene().engine().system<PhysicsWorld>().kinematicVelocity(*proxy_, linear, angular)) return angular;
  const btRigidBody* b = proxy_->rigid();
  return b ? toGlm(b->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  angularVelocity_ = w;
  if (proxy_ && proxy_->kind == PhysicsProxy::Kind::Dynamic) {
    proxy_->rigid()->setAngularVelocity(toBt(w));
    proxy_->rigid()->activate(true);
  }
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
  // The kind the body has now, even if isKinematic changed since the last step.
  if (!proxy_ || isKinematic || proxy_->kind != PhysicsProxy::Kind::Dynamic) return;
  // Keeps the impulse division finite when mass is zero or negative.
  const float m = mass > 1e-7f ? mass : 1e-7f;
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Stored as newtons using the mass at the time of the call: 3 m/s² on 2 kg adds 6.
      force_ += force * m;
      break;
    case ForceMode::Impulse:
      setVelocity(velocity() + force / m);
      break;
    case ForceMode::VelocityChange:
      setVelocity(velocity() + force);
      break;
  }
}

void Rigidbody::onEnable() { object().scene().engine().system<PhysicsWorld>().add(*this); }

void Rigidbody::onDisable() {
  // findSystem may give null, in which case there is nothing to leave.
  if (auto* world = object().scene().engine().findSystem<PhysicsWorld>()) world->remove(*this);
  force_ = glm::vec3(0.f);
}

void Rigidbody::onDestroy() { onDisable(); }

CB_COMPONENT(Rigidbody, t) {
  t.field("mass", &Rigidbody::mass).range(1e-6, 1e9);
  t.field("drag", &Rigidbody::drag).atLeast(0);
  t.field("angularDrag", &Rigidbody::angularDrag).atLeast(0);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
}

}  // namespace cb
