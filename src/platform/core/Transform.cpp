/*
 * Keeps an object's place relative to its parent and works out world values on request by walking
 * up the parents, with nothing cached. World setters convert the given value into the parent's
 * space, store the result as the local value and tell the owner only when that value changed.
 * Position, rotation and matrices share one shortcut: when every ancestor is at identity, the
 * local value is used as it stands. Reads and writes test it alike, so a world value written under
 * such parents reads back exactly.
 */
#include "platform/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"

namespace cb {

namespace {
// Null for an object without a parent, which ends the upward walks.
const Transform* parentOf(const Transform& t) {
  SceneObject* p = t.object().parent();
  return p ? &p->transform : nullptr;
}

/// Whether a transform and all its ancestors leave positions as they are (a container at the
/// origin, such as the object that holds a battle's units): then world and local values are the
/// same and the matrix work can be skipped.
bool identityChain(const Transform* t) {
  // The comparison is exact, so an ancestor off by a rounding error takes the matrix path. An
  // empty chain counts as identity.
  for (; t; t = parentOf(*t))
    if (t->localPosition() != glm::vec3(0.f) || t->localRotation() != glm::quat(1.f, 0.f, 0.f, 0.f) ||
        t->localScale() != glm::vec3(1.f))
      return false;
  return true;
}
float wrapDegrees(float d) {
  d = std::fmod(d, 360.f);
  if (d < 0) d += 360.f;
  // Adding 360 to a tiny negative such as -1e-6 rounds to 360 itself, so values this close to a
  // full turn become 0 and the result stays below 360.
  if (d >= 360.f - 1e-4f) d = 0.f;
  return d;
}
}  // namespace

glm::quat Transform::fromEuler(const glm::vec3& deg) {
  const glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::toEuler(const glm::quat& qIn) {
  // Inverse of fromEuler: R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; element (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(sx);
    // The forward column is (sin y cos x, -sin x, cos y cos x), so the common factor cos x drops
    // out of the atan2. Roll comes from the second row in the same way.
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    // With cos x near zero only yaw and roll combined can be recovered: yaw 30, pitch 90, roll 10
    // comes back as yaw 20, pitch 90, roll 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  // asin yields -90 to 90, so a pitch of -30 is returned as 330.
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

void Transform::setLocalPosition(const glm::vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  owner_.moved(true);
}

void Transform::setLocalRotation(const glm::quat& q) {
  if (q == localRotation_) return;
  localRotation_ = q;
  owner_.moved(false);
}

void Transform::setLocalScale(const glm::vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  owner_.moved(false);
}

glm::mat4 Transform::localMatrix() const {
  // A point is scaled first, then rotated, then moved, so scale acts along the object's own axes.
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const {
  // Under parents that leave places as they are (a battle's units in their container), the world
  // matrix is the local one, as position() and rotation() have it: no product per ancestor.
  const Transform* p = parentOf(*this);
  return p && !identityChain(p) ? p->localToWorld() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  const Transform* p = parentOf(*this);
  return p && !identityChain(p) ? glm::vec3(p->localToWorld() * glm::vec4(localPosition_, 1.f)) : localPosition_;
}

void Transform::setPosition(const glm::vec3& world) {
  if (setPositionUntold(world)) owner_.moved(true);
}

bool Transform::setPositionUntold(const glm::vec3& world) {
  const Transform* p = parentOf(*this);
  // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2,
  // 0, 0).
  const glm::vec3 local =
      p && !identityChain(p) ? glm::vec3(glm::inverse(p->localToWorld()) * glm::vec4(world, 1.f)) : world;
  if (local == localPosition_) return false;
  localPosition_ = local;
  return true;
}

glm::quat Transform::rotation() const {
  const Transform* p = parentOf(*this);
  return p && !identityChain(p) ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const glm::quat& world) {
  if (setRotationUntold(world)) owner_.moved(false);
}

bool Transform::setRotationUntold(const glm::quat& world) {
  const Transform* p = parentOf(*this);
  // Undoes the parent's turn first: under a parent yawed 90, a world yaw of 120 is stored as 30.
  const glm::quat local = p && !identityChain(p) ? glm::inverse(p->rotation()) * world : world;
  if (local == localRotation_) return false;
  localRotation_ = local;
  return true;
}

glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(fromEuler(d)); }
glm::vec3 Transform::localEulerAngles() const { return toEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(fromEuler(d)); }

glm::vec3 Transform::worldScale() const {
  const Transform* p = parentOf(*this);
  return p ? p->worldScale() * localScale_ : localScale_;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.f));
}

void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // The offset from the point is turned, then added back: 90 degrees about +Y through the origin
  // takes (0, 0, 1) to (1, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::dot(dir, dir) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  // Looking straight along worldUp makes the cross product vanish; +X then stands in as right,
  // since normalizing zero would give NaN.
  if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace cb
