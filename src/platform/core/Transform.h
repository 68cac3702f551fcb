#pragma once
// Position, rotation and scale of a SceneObject, local to its parent.
//
// The local values change only through the setters, so that whatever indexes
// objects by place (the scene's SpatialIndex) hears of every move: a new local
// position moves the object and its descendants; a new rotation or scale moves
// only the descendants.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are in degrees and apply
// roll (Z), then pitch (X), then yaw (Y); positive yaw turns forward toward +X,
// positive pitch tilts forward downward.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  // Local values, relative to the parent.
  const glm::vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& q);
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s);

  // World values.
  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const;  ///< World rotation as Euler angles, degrees in [0, 360).
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 worldScale() const;

  // Writing many objects at once, on the workers: the world setters without the telling, each
  // true when the local value changed. Only for objects none of which lies below another being
  // written, and none of which has objects below it that the scene indexes: a new rotation then
  // needs no telling, and the caller tells the scene's index of the new places afterwards, in the
  // order it would have set them (SpatialIndex::movedInTurn).
  bool setPositionUntold(const glm::vec3& world);
  bool setRotationUntold(const glm::quat& world);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

  void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
  /// Rotates about a world axis through a world point (degrees).
  void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  /// Turns forward toward a world point, keeping +Y up.
  void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

  SceneObject& object() const { return owner_; }

  static glm::quat fromEuler(const glm::vec3& degrees);
  static glm::vec3 toEuler(const glm::quat& q);

 private:
  SceneObject& owner_;
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
};

}  // namespace cb
