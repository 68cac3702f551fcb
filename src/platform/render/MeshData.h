#pragma once
// A low-poly mesh on the CPU: flat-shaded triangles with a colour per vertex,
// built from a few primitives (boxes, prisms, cones, spheres, discs). The
// renderer uploads it once and draws it instanced.
//
// Each vertex carries a team weight: 0 keeps the vertex colour, 1 replaces it
// by the colour of the instance's side (the blue of the player, the red of
// the enemy), so one model serves both armies.
//
// Winding: a front face runs counter-clockwise on screen. Our world axes are
// left-handed (+X right, +Y up, +Z forward), so for an outward normal n the
// front-facing order of a triangle a, b, c has cross(b - a, c - a) pointing
// against n. Every primitive goes through addTriangle(), which orders the
// corners that way.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

struct MeshVertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec3 color{1.f};
  float team = 0.f;  ///< 0: the vertex colour; 1: the side's colour. [Limit: 0..1]
};

/// Where a primitive goes in the mesh's own space.
struct Placement {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
  glm::vec3 apply(const glm::vec3& p) const { return position + rotation * (p * scale); }
};

/// Colour of a primitive: a plain colour, or the side's colour (team 1).
struct Paint {
  glm::vec3 color{1.f};
  float team = 0.f;
  static Paint of(glm::vec3 c) { return {c, 0.f}; }
  static Paint side(float weight = 1.f) { return {glm::vec3(1.f), weight}; }
};

class MeshData {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  /// Level of detail for the primitives added from here on, for models seen
  /// from afar: round shapes get at most `maxSides` sides (0: as many as asked),
  /// and boxes smaller than `minFeature` along every axis are left out.
  int maxSides = 0;
  float minFeature = 0.f;

  std::size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  /// One flat triangle, reordered to face along `outward`.
  void addTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, const Paint& paint);
  /// A flat quad a-b-c-d (in order around its edge), facing along `outward`; its two
  /// triangles share their corners.
  void addQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, const Paint& paint);

  /// An axis-aligned box of full extents `size` centred on `center`, then placed.
  void addBox(glm::vec3 center, glm::vec3 size, const Paint& paint, const Placement& at = {});
  /// A prism along +Y from y = 0 to `height` with `sides` faces; radii at the bottom and top
  /// (top 0 makes a pyramid or cone). [Limit: sides >= 3]
  void addPrism(int sides, float bottomRadius, float topRadius, float height, const Paint& paint,
                const Placement& at = {}, bool caps = true);
  /// A low-poly ball (`rings` bands of `sides` faces). [Limit: sides >= 3, rings >= 2]
  void addSphere(float radius, int sides, int rings, const Paint& paint, const Placement& at = {});
  /// A flat ring in the XZ plane facing +Y, from `inner` to `outer` radius (inner 0: a disc).
  void addRing(float inner, float outer, int sides, const Paint& paint, const Placement& at = {});
  /// Another mesh, placed.
  void append(const MeshData& other, const Placement& at = {});

  /// Axis-aligned bounds of the vertices; both zero when empty.
  void bounds(glm::vec3& min, glm::vec3& max) const;
};

}  // namespace cb
