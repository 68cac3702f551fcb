/*
 * Owns the OpenGL vertex arrays and buffers for instanced drawing, of indexed meshes in GpuMesh
 * and of flat quads in BillboardBatch. Each vertex array records its attribute layout once; after
 * that only buffer contents change. A draw call streams its instance data into the instance buffer
 * and issues a single instanced call, and unbinds the vertex array afterwards. Creation, drawing
 * and destruction all make GL calls, so they need the GL context to be current.
 */
#include "platform/render/GpuMesh.h"

#include <utility>

namespace cb {

namespace {

/// Grows a stream buffer to hold `bytes`, orphaning the old storage so the
/// driver need not wait for the last frame's draw.
void stream(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Capacity never shrinks here, and the extra half avoids growing on each small increase: 1000
  // bytes into an empty buffer reserve 1500, 1400 then fit, and 1600 raise it to 2400.
  if (bytes > capacity) capacity = bytes + bytes / 2;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void instanceAttribute(GLuint index, int components, std::size_t stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<const void*>(offset));
  // A divisor of 1 advances the attribute once per instance instead of once per vertex.
  glVertexAttribDivisor(index, 1);
}

}  // namespace

GpuMesh::GpuMesh(const MeshData& mesh) { upload(mesh); }

GpuMesh::~GpuMesh() { release(); }

// Zeroing the source's names leaves its destructor nothing to delete; otherwise both objects would
// free the same GL objects.
GpuMesh::GpuMesh(GpuMesh&& o) noexcept
    : vao_(std::exchange(o.vao_, 0)),
      vertices_(std::exchange(o.vertices_, 0)),
      indices_(std::exchange(o.indices_, 0)),
      instances_(std::exchange(o.instances_, 0)),
      indexCount_(std::exchange(o.indexCount_, 0)),
      instanceCapacity_(std::exchange(o.instanceCapacity_, 0)) {}

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
  if (this != &o) {
    // The names held so far must be deleted before they are overwritten, or their GL objects would
    // leak. The self-check above keeps this from destroying the very mesh being moved.
    release();
    vao_ = std::exchange(o.vao_, 0);
    vertices_ = std::exchange(o.vertices_, 0);
    indices_ = std::exchange(o.indices_, 0);
    instances_ = std::exchange(o.instances_, 0);
    indexCount_ = std::exchange(o.indexCount_, 0);
    instanceCapacity_ = std::exchange(o.instanceCapacity_, 0);
  }
  return *this;
}

void GpuMesh::release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  const GLuint buffers[] = {vertices_, indices_, instances_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  // Zero marks the mesh as empty: draw() then does nothing, a second release() is harmless, and
  // upload() creates everything afresh. The capacity is reset too, since a new buffer has no
  // storage yet.
  vao_ = vertices_ = indices_ = instances_ = 0;
  indexCount_ = 0;
  instanceCapacity_ = 0;
}

void GpuMesh::upload(const MeshData& mesh) {
  // The layout is set up on the first upload only. Attribute pointers refer to buffer names, not
  // to their storage, so later uploads can refill the same buffers without repeating this.
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    constexpr std::size_t stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, team)));
    // The index buffer binding is stored in the vertex array, so this must happen while vao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    constexpr std::size_t istride = sizeof(MeshInstance);
    // A matrix attribute takes one location per column, here 4 to 7: column 2 goes to location 6
    // at 2 * 16 = 32 bytes past the start of `model`.
    for (GLuint c = 0; c < 4; ++c) instanceAttribute(4 + c, 4, istride, offsetof(MeshInstance, model) + c * sizeof(glm::vec4));
    instanceAttribute(8, 4, istride, offsetof(MeshInstance, tint));
    instanceAttribute(9, 4, istride, offsetof(MeshInstance, params));
    glBindVertexArray(0);
  }
  // Bound before the index buffer below, which would otherwise be attached to whichever vertex
  // array was current.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  indexCount_ = GLsizei(mesh.indices.size());
}

void GpuMesh::draw(const MeshInstance* instances, std::size_t count) {
  if (!vao_ || count == 0 || indexCount_ == 0) return;
  glBindVertexArray(vao_);
  stream(instances_, instanceCapacity_, instances, count * sizeof(MeshInstance));
  // The null pointer is an offset of 0 into the index buffer held by the vertex array, not client
  // memory.
  glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, GLsizei(count));
  glBindVertexArray(0);
}

BillboardBatch::BillboardBatch() {
  // Two triangles sharing a diagonal form a unit square centred on the origin, as x, y pairs: 12
  // floats make the 6 vertices that draw() asks for.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &corners_);
  glGenBuffers(1, &instances_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, corners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  constexpr std::size_t stride = sizeof(Billboard);
  instanceAttribute(1, 4, stride, offsetof(Billboard, centerWidth));
  instanceAttribute(2, 4, stride, offsetof(Billboard, shape));
  instanceAttribute(3, 4, stride, offsetof(Billboard, color));
  glBindVertexArray(0);
}

BillboardBatch::~BillboardBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &corners_);
  glDeleteBuffers(1, &instances_);
}

void BillboardBatch::draw(const std::vector<Billboard>& quads) {
  // Leaves early on an empty list, so no storage is reallocated for a draw of nothing.
  if (quads.empty()) return;
  glBindVertexArray(vao_);
  stream(instances_, capacity_, quads.data(), quads.size() * sizeof(Billboard));
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(quads.size()));
  glBindVertexArray(0);
}

}  // namespace cb
