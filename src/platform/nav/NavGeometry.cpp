/*
 * Turns boxes from local space into the world-space input of the mesh build. addBox() appends
 * ground triangles, widens the bounds and keeps track of the largest upward face; carveBox()
 * flattens a box to a convex outline with a height range. Both start from the same eight corners,
 * whose index bits the face table relies on.
 */
#include "platform/nav/NavGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cb {

namespace {

std::array<glm::vec3, 8> boxCorners(const glm::mat4& m, const glm::vec3& center, const glm::vec3& size) {
  std::array<glm::vec3, 8> c;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the +x, +y and +z side, so corner 5 (binary 101) lies at
    // +x, -y, +z.
    const glm::vec3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    c[std::size_t(i)] = glm::vec3(m * glm::vec4(center + sign * size, 1.f));
  }
  return c;
}

// Positive when o, a, b turn left, zero when they lie on one line.
float cross2(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise, without collinear points.
std::vector<glm::vec2> convexHull(std::vector<glm::vec2> p) {
  // Both passes below need the points ordered by x, with ties ordered by y.
  std::sort(p.begin(), p.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  std::vector<glm::vec2> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross2(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The upper chain starts from the second to last point, as the last is already in h; t keeps it
  // from popping the lower chain.
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross2(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The upper chain ends on the first point again, so that repeat is cut off. Points all on one
  // line leave two, which carveBox() rejects.
  h.resize(k - 1);
  return h;
}

}  // namespace

void NavGeometry::addBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size) {
  const glm::mat3 linear(localToWorld);
  // A singular matrix has no inverse for the normals. A uniform scale of 0.00005 gives 1.25e-13
  // and is dropped.
  if (std::abs(glm::determinant(linear)) < 1e-12f) return;  // scaled flat to nothing
  // Normals go through the inverse transpose, so that scaled and mirrored boxes still face outward.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const auto c = boxCorners(localToWorld, center, size);

  // Each face: its local normal and its four corners (bit 0 = +x, bit 1 = +y, bit 2 = +z) around it.
  struct Face {
    glm::vec3 normal;
    std::array<int, 4> corner;
  };
  static constexpr std::array<Face, 6> kFaces{{
      {{1, 0, 0}, {1, 3, 7, 5}},
      {{-1, 0, 0}, {0, 4, 6, 2}},
      {{0, 1, 0}, {2, 6, 7, 3}},
      {{0, -1, 0}, {0, 1, 5, 4}},
      {{0, 0, 1}, {4, 5, 7, 6}},
      {{0, 0, -1}, {0, 2, 3, 1}},
  }};

  const int base = int(vertices.size() / 3);
  for (const glm::vec3& v : c) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    // Bounds start from the first vertex, since growing them from zero would always take in the
    // origin.
    if (triangles.empty() && vertices.size() == 3) boundsMin = boundsMax = v;
    boundsMin = glm::min(boundsMin, v);
    boundsMax = glm::max(boundsMax, v);
  }
  for (const Face& f : kFaces) {
    const glm::vec3 outward = normalMatrix * f.normal;
    const glm::vec3& a = c[std::size_t(f.corner[0])];
    const glm::vec3& b = c[std::size_t(f.corner[1])];
    const glm::vec3& d = c[std::size_t(f.corner[2])];
    const glm::vec3& e = c[std::size_t(f.corner[3])];
    const float area = glm::length(glm::cross(b - a, e - a));
    if (area < 1e-8f) continue;  // a box of zero thickness has no sides
    // Recast takes a triangle's front from cross(v1 - v0, v2 - v0).
    const bool keep = glm::dot(glm::cross(b - a, d - a), outward) >= 0.f;
    const int i0 = base + f.corner[0], i1 = base + f.corner[1], i2 = base + f.corner[2], i3 = base + f.corner[3];
    // A mirroring transform reverses the winding of the table's corners; swapping the last two
    // indices of each triangle turns it outward again.
    if (keep)
      triangles.insert(triangles.end(), {i0, i1, i2, i0, i2, i3});
    else
      triangles.insert(triangles.end(), {i0, i2, i1, i0, i3, i2});

    const glm::vec3 up = glm::normalize(outward);
    // up.y is the cosine of the tilt, so 0.7 admits faces up to about 45 degrees. On equal areas
    // the first face added wins.
    if (up.y > 0.7f && area > mainSurfaceArea_) {
      mainSurfaceArea_ = area;
      mainSurface = (a.y + b.y + d.y + e.y) / 4.f;
    }
  }
}

void NavGeometry::carveBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size,
                           float headroom) {
  const auto c = boxCorners(localToWorld, center, size);
  Volume v;
  v.minY = v.maxY = c[0].y;
  std::vector<glm::vec2> ground;
  for (const glm::vec3& p : c) {
    ground.emplace_back(p.x, p.z);
    v.minY = std::min(v.minY, p.y);
    v.maxY = std::max(v.maxY, p.y);
  }
  v.footprint = convexHull(std::move(ground));
  if (v.footprint.size() < 3) return;  // no area on the ground
  // With an underside at 3 and a headroom of 2 the volume starts at 1: a floor at 1.5 is carved,
  // one at 0.5 is kept.
  v.minY -= headroom;
  carved.push_back(std::move(v));
}

}  // namespace cb
