#pragma once
// Small geometric value types shared by the engine layer.

#include <glm/glm.hpp>

namespace cb {

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};  ///< Unit length.
  glm::vec3 at(float distance) const { return origin + direction * distance; }
};

/// A screen or canvas rectangle; x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(const glm::vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
};

}  // namespace cb
