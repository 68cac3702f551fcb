/*
 * Turns a collider's local fields and its object's transform into world-space sizes, centres and
 * bounds, and joins or leaves the physics world as the component is enabled or disabled. Both the
 * bounds here and the Bullet shapes in PhysicsWorld start from worldDimensions, so a scaling rule
 * changed there reaches both. The registrations at the end bind the fields to their names.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Registry.h"

namespace cb {

namespace {

float largest(const glm::vec3& v) { return std::max({v.x, v.y, v.z}); }

void grow(glm::vec3& min, glm::vec3& max, const glm::vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void reset(glm::vec3& min, glm::vec3& max) {
  // Starts inverted, so the first point passed to grow sets both corners.
  min = glm::vec3(std::numeric_limits<float>::max());
  max = glm::vec3(-std::numeric_limits<float>::max());
}

}  // namespace

glm::vec3 Collider::worldDimensions(const glm::vec3& worldScale) const {
  const glm::vec3 s = glm::abs(worldScale);
  const glm::vec3 d = glm::abs(dimensions());
  switch (shape()) {
    case Shape::Box:
      return 0.5f * d * s;
    case Shape::Sphere:
      // The largest axis scale keeps it a sphere: radius 0.5 under scale (1, 3, 2) gives 1.5.
      return {d.x * largest(s), 0.f, 0.f};
    case Shape::Capsule: {
      const float r = d.x * std::max(s.x, s.z);
      // Radius 0.5 and height 2 under scale (1, 2, 1) give 0.5 * 2 * 2 - 0.5 = 1.5. A height below
      // twice the radius clamps to 0, leaving a sphere.
      return {r, std::max(0.f, 0.5f * d.y * s.y - r), 0.f};
    }
  }
  return glm::vec3(0.f);
}

glm::vec3 Collider::worldCenter() const {
  const Transform& t = transform();
  // The scale keeps its sign here, unlike in worldDimensions, so a mirrored object mirrors its
  // centre offset too.
  return t.position() + t.rotation() * (t.worldScale() * center);
}

Rigidbody* Collider::attachedRigidbody() const { return proxy_ ? proxy_->body : nullptr; }

void Collider::onEnable() { object().scene().engine().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
  // With no physics world to be found there is nothing to leave.
  if (auto* world = object().scene().engine().findSystem<PhysicsWorld>()) world->remove(*this);
}

// Harmless after an earlier onDisable: remove returns at once when proxy_ is null.
void Collider::onDestroy() { onDisable(); }

void BoxCollider::worldBounds(glm::vec3& min, glm::vec3& max) const {
  const Transform& t = transform();
  const glm::quat r = t.rotation();
  const glm::vec3 c = worldCenter();
  const glm::vec3 h = worldDimensions(t.worldScale());
  reset(min, max);
  for (int i = 0; i < 8; ++i)
    grow(min, max, c + r * glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
}

void SphereCollider::worldBounds(glm::vec3& min, glm::vec3& max) const {
  const glm::vec3 c = worldCenter();
  const float r = worldDimensions(transform().worldScale()).x;
  min = c - glm::vec3(r);
  max = c + glm::vec3(r);
}

void CapsuleCollider::worldBounds(glm::vec3& min, glm::vec3& max) const {
  const Transform& t = transform();
  const glm::vec3 c = worldCenter();
  const glm::vec3 d = worldDimensions(t.worldScale());
  // Half the straight part, turned into world space; the box around its two ends, widened by the
  // radius, encloses the capsule.
  const glm::vec3 axis = t.rotation() * glm::vec3(0.f, d.y, 0.f);
  min = glm::min(c - axis, c + axis) - glm::vec3(d.x);
  max = glm::max(c - axis, c + axis) + glm::vec3(d.x);
}

// The base class is abstract, so each shape registers the shared fields itself.
CB_COMPONENT(BoxCollider, t) {
  t.field<glm::vec3>("center", &BoxCollider::center);
  t.field<bool>("isTrigger", &BoxCollider::isTrigger);
  t.field("size", &BoxCollider::size);
}

CB_COMPONENT(SphereCollider, t) {
  t.field<glm::vec3>("center", &SphereCollider::center);
  t.field<bool>("isTrigger", &SphereCollider::isTrigger);
  t.field("radius", &SphereCollider::radius).atLeast(0);
}

CB_COMPONENT(CapsuleCollider, t) {
  t.field<glm::vec3>("center", &CapsuleCollider::center);
  t.field<bool>("isTrigger", &CapsuleCollider::isTrigger);
  t.field("radius", &CapsuleCollider::radius).atLeast(0);
  t.field("height", &CapsuleCollider::height).atLeast(0);
}

}  // namespace cb
