#pragma once
// What a navigation mesh is built from: the triangles of the walkable ground
// and the volumes carved out of it, in world space.

#include <vector>

#include <glm/glm.hpp>

namespace cb {

struct NavGeometry {
  /// A convex prism carved out of the mesh: every floor whose standing agent would touch it.
  struct Volume {
    std::vector<glm::vec2> footprint;  ///< Convex outline on the ground plane, (x, z).
    float minY = 0, maxY = 0;
  };

  std::vector<float> vertices;  ///< x, y, z per vertex.
  std::vector<int> triangles;   ///< Three vertex indices per triangle, wound to face outward.
  std::vector<Volume> carved;
  glm::vec3 boundsMin{0.f}, boundsMax{0.f};  ///< Of the triangles; empty while there are none.
  /// Height of the largest upward face; the voxel grid is aligned so that this surface comes out
  /// exact instead of rounded up by a voxel.
  float mainSurface = 0.f;

  bool empty() const { return triangles.empty(); }

  /// Adds the six faces of a box given in an object's local space.
  void addBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size);
  /// Carves the region of a box given in an object's local space, extended downward by
  /// `headroom` (an agent whose head would hit it cannot stand below it).
  void carveBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size, float headroom);

 private:
  float mainSurfaceArea_ = -1.f;
};

}  // namespace cb
