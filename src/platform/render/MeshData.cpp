/*
 * Turns boxes, prisms, balls and rings into flat-shaded triangles at the end of two shared arrays,
 * vertices and indices. A primitive works out its corners in its own space and hands them, with a
 * rough outward direction, to Placer, which applies the placement and calls addTriangle or
 * addQuad. Those two take the exact normal from the corners and use the outward direction just to
 * pick its sign. append() copies a finished mesh past that path, so it corrects the winding
 * itself. The detail limits are read when a primitive is added, so set them first.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace cb {

namespace {

/// Places a triangle given in a primitive's own space and adds it.
struct Placer {
  // These are references into the caller's arguments, so a Placer must not outlive the call that
  // creates it.
  MeshData& mesh;
  const Placement& at;
  const Paint& paint;
  void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) const {
    // Normals go through the inverse scale, so a flattened box still lights right.
    const glm::vec3 safeScale = glm::max(glm::abs(at.scale), glm::vec3(1e-6f)) * glm::sign(at.scale + 1e-12f);
    // The outward vector may have any length, as addTriangle only tests the sign of a dot product
    // with it.
    mesh.addTriangle(at.apply(a), at.apply(b), at.apply(c), at.rotation * (outward / safeScale), paint);
  }
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) const {
    // A scale of 0 becomes 1e-6 to keep the division finite. The added 1e-12 makes sign(0) come
    // out as 1, since a sign of 0 would bring the zero back. Negative axes keep their sign.
    const glm::vec3 safeScale = glm::max(glm::abs(at.scale), glm::vec3(1e-6f)) * glm::sign(at.scale + 1e-12f);
    mesh.addQuad(at.apply(a), at.apply(b), at.apply(c), at.apply(d), at.rotation * (outward / safeScale), paint);
  }
};

}  // namespace

void MeshData::addTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, const Paint& paint) {
  glm::vec3 n = glm::cross(b - a, c - a);
  // The cross product's length is twice the triangle's area.
  const float len = glm::length(n);
  if (len < 1e-12f) return;  // degenerate: nothing to see
  n /= len;
  // Example: corners (0,0,0), (1,0,0), (0,1,0) give n = (0,0,1). With outward (0,0,1) the last two
  // are swapped, so the stored order has cross product (0,0,-1), against the normal that is kept.
  if (glm::dot(n, outward) > 0.f) {
    std::swap(b, c);  // see the winding note in the header
  } else {
    n = -n;
  }
  // n now points along `outward`.
  const auto base = std::uint32_t(vertices.size());
  // Corners are not shared with neighbouring faces, because each vertex holds the normal of its
  // own face.
  for (const glm::vec3& p : {a, b, c}) vertices.push_back({p, n, paint.color, paint.team});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void MeshData::addQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, const Paint& paint) {
  glm::vec3 n = glm::cross(b - a, c - a);
  // If a, b and c lie on one line, for example when a equals b, the other half of the quad
  // supplies the normal.
  if (glm::dot(n, n) < 1e-24f) n = glm::cross(c - a, d - a);
  const float len = glm::length(n);
  if (len < 1e-12f) return;
  n /= len;
  if (glm::dot(n, outward) > 0.f)
    std::swap(b, d);  // walk the edge the other way round (see the winding note in the header)
  else
    n = -n;
  const auto base = std::uint32_t(vertices.size());
  for (const glm::vec3& p : {a, b, c, d}) vertices.push_back({p, n, paint.color, paint.team});
  // Both halves meet along a-c and use one normal, so the four corners should lie in one plane.
  // Swapping b and d above leaves that diagonal in place.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshData::addBox(glm::vec3 center, glm::vec3 size, const Paint& paint, const Placement& at) {
  const glm::vec3 extent = glm::abs(size * at.scale);
  // The size is measured after scaling, and one long axis is enough to keep the box: with
  // minFeature 0.1, a 0.05 x 0.05 x 2 beam stays and a 0.05 cube goes.
  if (minFeature > 0.f && extent.x < minFeature && extent.y < minFeature && extent.z < minFeature) return;
  const Placer p{*this, at, paint};
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 lo = center - h, hi = center + h;
  // -X, +X
  p.quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
  p.quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0});
  // -Y, +Y
  p.quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {0, -1, 0});
  p.quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
  // -Z, +Z
  p.quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
  p.quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {0, 0, 1});
}

void MeshData::addPrism(int sides, float bottomRadius, float topRadius, float height, const Paint& paint,
                        const Placement& at, bool caps) {
  // The floor of 3 wins over the detail limit: 8 sides with maxSides 2 become 3.
  sides = std::max(maxSides > 0 ? std::min(sides, maxSides) : sides, 3);
  const Placer p{*this, at, paint};
  // Angle 0 lies on +Z and grows towards +X. Index `sides` is a full turn, which closes the shape
  // without wrapping the index.
  auto corner = [sides](int i, float r, float y) {
    const float a = glm::two_pi<float>() * float(i) / float(sides);
    return glm::vec3(std::sin(a) * r, y, std::cos(a) * r);
  };
  for (int i = 0; i < sides; ++i) {
    const glm::vec3 b0 = corner(i, bottomRadius, 0.f), b1 = corner(i + 1, bottomRadius, 0.f);
    const glm::vec3 t0 = corner(i, topRadius, height), t1 = corner(i + 1, topRadius, height);
    // Outward is taken at the middle of the side. With radii 2 and 0 and height 2, a side facing
    // +Z gets (0, 2, 2), 45 degrees upwards.
    const float mid = glm::two_pi<float>() * (float(i) + 0.5f) / float(sides);
    // The side's outward direction tilts up as the prism narrows.
    const glm::vec3 out = glm::normalize(glm::vec3(std::sin(mid) * height, bottomRadius - topRadius, std::cos(mid) * height) +
                                         glm::vec3(0.f, 1e-6f, 0.f));
    // With no top radius t0 and t1 are the same point, so one triangle covers the side. A zero
    // bottom radius still goes through quad, where addQuad takes the normal from its second half.
    if (topRadius > 1e-6f)
      p.quad(b0, b1, t1, t0, out);
    else
      p.tri(b0, b1, t0, out);
    if (caps) {
      if (bottomRadius > 1e-6f) p.tri({0.f, 0.f, 0.f}, b0, b1, {0, -1, 0});
      if (topRadius > 1e-6f) p.tri({0.f, height, 0.f}, t0, t1, {0, 1, 0});
    }
  }
}

void MeshData::addSphere(float radius, int sides, int rings, const Paint& paint, const Placement& at) {
  if (maxSides > 0 && sides > maxSides) {
    // Rings shrink in proportion, and this must run before sides is overwritten: 16 sides and 8
    // rings under maxSides 8 become 8 and 4.
    rings = std::max(2, rings * maxSides / sides);
    sides = maxSides;
  }
  sides = std::max(sides, 3);
  rings = std::max(rings, 2);
  const Placer p{*this, at, paint};
  auto point = [&](int ring, int side) {
    const float theta = glm::pi<float>() * float(ring) / float(rings);  // 0 at the top
    const float phi = glm::two_pi<float>() * float(side) / float(sides);
    return glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)) * radius;
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const glm::vec3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
      // The ball is centred on its own origin, so the sum of a face's corners points outwards. The
      // small offset keeps normalize() off a zero vector when the radius is 0.
      const glm::vec3 out = glm::normalize(a + b + c + d + glm::vec3(0.f, 1e-6f, 0.f));
      // In the top band a and b meet at the pole, in the bottom band c and d do, so a triangle is
      // enough there.
      if (r == 0)
        p.tri(a, c, d, out);
      else if (r == rings - 1)
        p.tri(a, b, c, out);
      else
        p.quad(a, b, c, d, out);
    }
}

void MeshData::addRing(float inner, float outer, int sides, const Paint& paint, const Placement& at) {
  sides = std::max(maxSides > 0 ? std::min(sides, maxSides) : sides, 3);
  const Placer p{*this, at, paint};
  auto corner = [sides](int i, float r) {
    const float a = glm::two_pi<float>() * float(i) / float(sides);
    return glm::vec3(std::sin(a) * r, 0.f, std::cos(a) * r);
  };
  for (int i = 0; i < sides; ++i) {
    // Without a hole the inner edge shrinks to the centre, leaving a fan of triangles.
    if (inner <= 1e-6f)
      p.tri({0.f, 0.f, 0.f}, corner(i, outer), corner(i + 1, outer), {0, 1, 0});
    else
      p.quad(corner(i, inner), corner(i, outer), corner(i + 1, outer), corner(i + 1, inner), {0, 1, 0});
  }
}

void MeshData::append(const MeshData& other, const Placement& at) {
  const auto base = std::uint32_t(vertices.size());
  const glm::vec3 safeScale = glm::max(glm::abs(at.scale), glm::vec3(1e-6f)) * glm::sign(at.scale + 1e-12f);
  // Two negative axes cancel out, as they amount to a half turn; one or three make a mirror image.
  const bool mirrored = at.scale.x * at.scale.y * at.scale.z < 0.f;
  for (MeshVertex v : other.vertices) {
    v.position = at.apply(v.position);
    v.normal = glm::normalize(at.rotation * (v.normal / safeScale));
    vertices.push_back(v);
  }
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    // A mirror flips the winding; swap two corners to keep the faces front-facing.
    indices.push_back(base + other.indices[i]);
    // Example: with base 10, the triangle 0, 1, 2 is stored as 10, 11, 12, or as 10, 12, 11 when
    // mirrored.
    indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
    indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
  }
}

void MeshData::bounds(glm::vec3& min, glm::vec3& max) const {
  if (vertices.empty()) {
    min = max = glm::vec3(0.f);
    return;
  }
  // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from it.
  min = max = vertices.front().position;
  for (const MeshVertex& v : vertices) {
    min = glm::min(min, v.position);
    max = glm::max(max, v.position);
  }
}

}  // namespace cb
