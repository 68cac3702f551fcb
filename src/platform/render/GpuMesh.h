#pragma once
// GPU buffers for the renderer: a MeshData drawn in one instanced call per
// frame, and a batch of camera-facing quads (particles, health bars). Needs a
// current GL context; the objects free their buffers when destroyed.

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/GlApi.h"
#include "platform/render/MeshData.h"

namespace cb {

/// One copy of a mesh: where it goes and how it is coloured.
struct MeshInstance {
  glm::mat4 model{1.f};
  glm::vec4 tint{1.f};        ///< The side's colour (where the team weight is set); alpha for blending.
  glm::vec4 params{0.f};      ///< x: 0 lit .. 1 unlit (markers, glows).
};

class GpuMesh {
 public:
  GpuMesh() = default;
  explicit GpuMesh(const MeshData& mesh);
  ~GpuMesh();
  GpuMesh(GpuMesh&& other) noexcept;
  GpuMesh& operator=(GpuMesh&& other) noexcept;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// Replaces the mesh data.
  void upload(const MeshData& mesh);
  /// All the instances in one call; nothing for an empty list or mesh.
  void draw(const MeshInstance* instances, std::size_t count);
  void draw(const std::vector<MeshInstance>& instances) { draw(instances.data(), instances.size()); }
  std::size_t triangleCount() const { return indexCount_ / 3; }

 private:
  void release();
  GLuint vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
  GLsizei indexCount_ = 0;
  std::size_t instanceCapacity_ = 0;
};

/// A camera-facing quad.
struct Billboard {
  glm::vec4 centerWidth{0.f};  ///< World centre, width in world units.
  glm::vec4 shape{0.f};        ///< x: height, y: fill 0..1 (bars), z: 0 soft particle, 1 bar, 2 flat quad.
  glm::vec4 color{1.f};
};

class BillboardBatch {
 public:
  BillboardBatch();
  ~BillboardBatch();
  BillboardBatch(const BillboardBatch&) = delete;
  BillboardBatch& operator=(const BillboardBatch&) = delete;

  void draw(const std::vector<Billboard>& quads);

 private:
  GLuint vao_ = 0, corners_ = 0, instances_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace cb
