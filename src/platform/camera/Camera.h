#pragma once
// The camera that the world is seen through: a perspective projection placed
// at its object's transform, and the conversions between screen pixels and
// the world that picking and on-screen markers need.
//
// Screen points are pixels with the origin at the bottom left of the screen
// (Screen::width() x Screen::height()). The camera looks along its object's
// forward (+Z), with +Y up and +X to the right.
//
// OpenGL convention: our world is +X right, +Y up, +Z forward, while OpenGL's
// eye space looks down -Z. viewMatrix() therefore flips Z after moving the
// world into the camera's own axes, so that projectionMatrix() can be the
// usual OpenGL perspective (depth -1..1). The flip changes handedness, but
// points keep their place on screen, so a triangle keeps the winding it shows
// the viewer; only its eye-space z changes sign.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace cb {

class Camera : public Component {
 public:
  float fieldOfView = 60.f;     ///< Vertical field of view, degrees. [Limit: 1..179]
  float nearClipPlane = 0.3f;   ///< Distance to the near plane. [Limit: > 0]
  float farClipPlane = 1000.f;  ///< Distance to the far plane. [Limit: > nearClipPlane]

  /// The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main();

  /// Width over height of the screen.
  float aspect() const;

  /// The ray from the near plane through a screen pixel (origin bottom left).
  Ray rayThroughScreen(const glm::vec2& pixels) const;
  /// x, y: the pixel where a world point shows; z: its distance in front of
  /// the camera along the forward axis (negative behind it).
  glm::vec3 worldToScreen(const glm::vec3& world) const;
  /// The world point at pixel (x, y) and distance z in front of the camera.
  glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;

  /// World to OpenGL eye space (Z flipped, see the top of this file).
  glm::mat4 viewMatrix() const;
  /// OpenGL perspective projection, clip depth -1..1.
  glm::mat4 projectionMatrix() const;

  void onCreate() override;

 private:
  float farPlane() const;
};

}  // namespace cb
