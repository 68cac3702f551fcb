/*
 * Assembles the battlefield's non-unit meshes from boxes, prisms, spheres, rings and triangles.
 * Each builder fills a fresh MeshData and returns it, with no state kept between calls; irregular
 * shapes and colours come from a coordinate hash, so equal arguments give equal meshes. Surfaces
 * painted with Paint::side take the team colour, the rest carry their own. groundRelief is shared
 * with the renderer, which uses it to stand units on the displaced surface.
 */
#include "platform/render/WorldModels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Transform.h"

namespace cb {

namespace {

constexpr glm::vec3 kStone{0.66f, 0.63f, 0.58f};
constexpr glm::vec3 kDarkStone{0.50f, 0.48f, 0.45f};
constexpr glm::vec3 kWood{0.45f, 0.30f, 0.16f};
constexpr glm::vec3 kGrass{0.34f, 0.56f, 0.25f};
constexpr glm::vec3 kLightGrass{0.46f, 0.64f, 0.30f};
constexpr glm::vec3 kDirt{0.56f, 0.46f, 0.31f};
constexpr glm::vec3 kEarth{0.42f, 0.32f, 0.22f};

Placement at(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f)) {
  return {position, Transform::fromEuler(eulerDegrees), scale};
}

// Value noise: a hashed lattice, smoothly interpolated. Drawing never touches the game's generator.
float hash(int x, int y, std::uint32_t seed = 0) {
  // The unsigned casts make negative coordinates and overflowing products wrap in a defined way,
  // so every lattice point has a repeatable value.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // A float holds any 24-bit integer exactly, so the result covers 0 to 1 with both ends included.
  return float(h & 0xffffffu) / float(0xffffff);
}

// Blends the hashes of the four surrounding lattice points. Floor rather than truncation keeps the
// fraction in range below zero: x = -0.25 gives cell -1 and fraction 0.75. The eased weights hide
// creases at cell borders.
float valueNoise(float x, float y, std::uint32_t seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = x - float(ix), fy = y - float(iy);
  const float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
  const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

/// Two octaves, 0..1.
float fbm(float x, float y, std::uint32_t seed) {
  // The weights add up to 1, which keeps the sum in range. The offsets and the second seed stop
  // the finer octave from repeating the coarser one's pattern.
  return (valueNoise(x, y, seed) * 0.67f + valueNoise(x * 2.1f + 17.f, y * 2.1f - 9.f, seed + 1) * 0.33f);
}

}  // namespace

MeshData buildCastle(glm::vec3 size) {
  MeshData m;
  // The floor of 1 keeps the tower radius above zero; the merlon count below divides by it.
  const float w = std::max(size.x, 1.f), h = std::max(size.y, 1.f), d = std::max(size.z, 1.f);
  const float r = std::min(w, d) * 0.13f;  // tower radius
  const float wallH = h * 0.55f, wallT = r * 0.7f;
  // Tower centres sit one radius inside the footprint, so the shafts just reach its edge. A 12 by
  // 12 castle has r = 1.56 and centres at 4.44.
  const glm::vec2 half{w * 0.5f - r, d * 0.5f - r};
  const Paint stone = Paint::of(kStone), dark = Paint::of(kDarkStone), side = Paint::side();

  // Keep with a pyramid roof.
  m.addBox({0.f, h * 0.4f, -d * 0.05f}, {w * 0.42f, h * 0.8f, d * 0.42f}, stone);
  m.addPrism(4, w * 0.33f, 0.f, h * 0.32f, side, at({0.f, h * 0.8f, -d * 0.05f}, {0.f, 45.f, 0.f}));
  m.addBox({0.f, h * 0.55f, d * 0.16f}, {w * 0.1f, h * 0.14f, 0.1f}, Paint::of({0.15f, 0.12f, 0.1f}));  // window

  // Walls between the towers, with merlons along the top.
  struct Wall {
    glm::vec3 center, size;
    bool alongX;
  };
  // Each wall runs from tower centre to tower centre, which buries its ends inside the towers.
  const Wall walls[] = {
      {{0.f, wallH * 0.5f, half.y}, {w - 2.f * r, wallH, wallT}, true},
      {{0.f, wallH * 0.5f, -half.y}, {w - 2.f * r, wallH, wallT}, true},
      {{half.x, wallH * 0.5f, 0.f}, {wallT, wallH, d - 2.f * r}, false},
      {{-half.x, wallH * 0.5f, 0.f}, {wallT, wallH, d - 2.f * r}, false},
  };
  for (const Wall& wall : walls) {
    m.addBox(wall.center, wall.size, stone);
    const float length = wall.alongX ? wall.size.x : wall.size.z;
    // Counts slots, of which every second one gets a merlon. At 12 by 12 the length is 8.88,
    // giving 12 slots, made 13 by the low bit, and so 7 merlons.
    const int merlons = std::max(3, int(length / (r * 0.45f))) | 1;  // odd, so both ends get one
    for (int i = 0; i < merlons; i += 2) {
      const float f = (float(i) + 0.5f) / float(merlons) - 0.5f;
      // The wall's centre is at half its height, so this lift rests the merlon's underside on the
      // wall top.
      const glm::vec3 c = wall.center + (wall.alongX ? glm::vec3(f * length, 0.f, 0.f) : glm::vec3(0.f, 0.f, f * length)) +
                          glm::vec3(0.f, wallH * 0.5f + r * 0.25f, 0.f);
      const float step = length / float(merlons);
      m.addBox(c, wall.alongX ? glm::vec3(step, r * 0.5f, wallT * 1.1f) : glm::vec3(wallT * 1.1f, r * 0.5f, step), dark);
    }
  }
  // A gate in the front wall and a smaller one at the back, arched.
  for (float sz : {1.f, -1.f}) {
    const float gw = sz > 0.f ? w * 0.16f : w * 0.11f, gh = wallH * (sz > 0.f ? 0.6f : 0.45f);
    // Pushes the gate slightly beyond the wall's outer face, on either side, so the two surfaces
    // do not coincide and flicker.
    const float z = sz * (half.y + wallT * 0.5f + 0.02f);
    m.addBox({0.f, gh * 0.5f, z}, {gw, gh, 0.08f}, Paint::of(kWood));
    m.addPrism(6, gw * 0.5f, gw * 0.5f, 0.1f, Paint::of(kWood), at({0.f, gh, z - sz * 0.05f}, {90.f, 0.f, 0.f}));
    m.addBox({0.f, gh * 0.45f, z + sz * 0.05f}, {gw * 0.9f, 0.08f, 0.04f}, Paint::of(kDarkStone));
  }

  // Corner towers with roofs and flags.
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      const glm::vec3 base{sx * half.x, 0.f, sz * half.y};
      m.addPrism(8, r, r * 0.92f, h * 0.78f, stone, at(base));
      // Arrow slits facing out of the corner.
      const glm::vec3 out = glm::normalize(glm::vec3(sx, 0.f, sz));
      // The box is built at the origin so that the yaw turns it about its own centre. The yaw
      // points its Z axis outward: the (1, 1) corner gives 45 degrees.
      for (float y : {h * 0.35f, h * 0.58f})
        m.addBox({0.f, 0.f, 0.f}, {r * 0.18f, h * 0.09f, 0.06f}, Paint::of({0.12f, 0.1f, 0.09f}),
                 at(base + out * (r * 0.97f) + glm::vec3(0.f, y, 0.f), {0.f, glm::degrees(std::atan2(out.x, out.z)), 0.f}));
      // The cap starts at 0.76h, a little below the shaft's top at 0.78h, and ends at 0.81h, where
      // the roof begins. Change these heights together or gaps open.
      m.addPrism(8, r * 1.12f, r * 1.12f, h * 0.05f, dark, at(base + glm::vec3(0.f, h * 0.76f, 0.f)));
      m.addPrism(8, r * 1.15f, 0.f, h * 0.3f, side, at(base + glm::vec3(0.f, h * 0.81f, 0.f)));
      const glm::vec3 pole = base + glm::vec3(0.f, h * 1.1f, 0.f);
      m.addBox(pole + glm::vec3(0.f, h * 0.08f, 0.f), {0.06f * r, h * 0.16f, 0.06f * r}, Paint::of(kWood));
      // Centred half its width from the pole, so the flag flies to one side of it.
      m.addBox(pole + glm::vec3(r * 0.35f, h * 0.13f, 0.f), {r * 0.7f, h * 0.06f, 0.04f}, side);
    }
  return m;
}

MeshData buildRubble(glm::vec3 size) {
  MeshData m;
  const float w = std::max(size.x, 1.f), h = std::max(size.y, 1.f), d = std::max(size.z, 1.f);
  // Must match buildCastle's radius and clamping for the stumps to stand where the towers stood.
  const float r = std::min(w, d) * 0.13f;
  const Paint stone = Paint::of(kStone), dark = Paint::of(kDarkStone);
  // Broken tower stumps at the corners, of uneven heights.
  int n = 0;
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      // Between 0.12 and 0.34 of the height; n gives each corner its own hash.
      const float stub = h * (0.12f + 0.22f * hash(n, 7));
      m.addPrism(8, r, r * 0.8f, stub, stone, at({sx * (w * 0.5f - r), 0.f, sz * (d * 0.5f - r)}, {4.f * sx, 0.f, 6.f * sz}));
      ++n;
    }
  // A low mound where the keep was.
  m.addPrism(6, w * 0.32f, w * 0.12f, h * 0.16f, dark, at({0.f, 0.f, 0.f}));
  // Scattered blocks.
  for (int i = 0; i < 22; ++i) {
    // Each property reads its own hash row (1 to 6), so position, size and tilt vary
    // independently.
    const glm::vec3 p{(hash(i, 1) - 0.5f) * w, 0.f, (hash(i, 2) - 0.5f) * d};
    const float s = r * (0.35f + 0.6f * hash(i, 3));
    // Raised by 0.3 of its height instead of half, so a block lies partly sunk in the ground.
    m.addBox({0.f, 0.f, 0.f}, {s * 1.4f, s, s}, i % 3 ? stone : dark,
             at(p + glm::vec3(0.f, s * 0.3f, 0.f), {hash(i, 4) * 40.f - 20.f, hash(i, 5) * 360.f, hash(i, 6) * 40.f - 20.f}));
  }
  return m;
}

float groundRelief(glm::vec2 min, glm::vec2 max, float x, float z) {
  // The minimum extent avoids a division by zero for a degenerate box.
  const glm::vec2 extent = glm::max(max - min, glm::vec2(1e-3f));
  // Fade to flat over the outer tenth, so the surface meets the box's sides.
  const glm::vec2 f = (glm::vec2(x, z) - min) / extent;
  // Takes the nearest side's distance as a fraction of the extent. On a ground 100 wide, a point 5
  // from the side gets 0.05 * 10 = 0.5; points on or outside the border get 0.
  const float edge = std::clamp(std::min(std::min(f.x, 1.f - f.x), std::min(f.y, 1.f - f.y)) * 10.f, 0.f, 1.f);
  const float n = fbm(x * 0.045f, z * 0.045f, 3);
  return (n - 0.5f) * 2.f * kGroundRelief * edge;
}

MeshData buildGround(glm::vec2 min, glm::vec2 max, float top, float bottom, float cellSize, int maxCells) {
  MeshData m;
  const glm::vec2 extent = glm::max(max - min, glm::vec2(1e-3f));
  // Rounding up keeps cells no wider than cellSize until maxCells caps the count. With the
  // defaults, 100 units give 34 cells of about 2.94, while 300 units are capped at 64 cells of
  // about 4.69.
  const int nx = std::clamp(int(std::ceil(extent.x / std::max(cellSize, 1e-3f))), 1, std::max(maxCells, 1));
  const int nz = std::clamp(int(std::ceil(extent.y / std::max(cellSize, 1e-3f))), 1, std::max(maxCells, 1));
  const glm::vec2 cell = extent / glm::vec2(float(nx), float(nz));
  // Neighbouring cells compute a shared corner from the same indices, so the surface has no
  // cracks.
  auto corner = [&](int i, int j) {
    const float x = min.x + cell.x * float(i), z = min.y + cell.y * float(j);
    return glm::vec3(x, top + groundRelief(min, max, x, z), z);
  };
  auto colourAt = [&](glm::vec3 p) {
    const float grass = fbm(p.x * 0.08f, p.z * 0.08f, 11);
    const float dirt = fbm(p.x * 0.025f + 5.f, p.z * 0.025f - 3.f, 23);
    glm::vec3 c = glm::mix(kGrass, kLightGrass, grass);
    // Dirt appears only where its noise exceeds 0.62 and reaches its 0.8 limit at 0.78, which
    // leaves patches instead of an even blend.
    c = glm::mix(c, kDirt, std::clamp((dirt - 0.62f) * 5.f, 0.f, 0.8f));
    // A little per-cell speckle keeps the facets readable.
    return c * (0.94f + 0.08f * hash(int(std::floor(p.x * 3.f)), int(std::floor(p.z * 3.f)), 41));
  };
  // Two triangles of three vertices per cell, plus six vertices for each of the four sides.
  m.vertices.reserve(std::size_t(nx) * std::size_t(nz) * 6 + 24);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      const glm::vec3 a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
      // Alternate the diagonal so the facets do not all lean one way.
      if ((i + j) % 2 == 0) {
        m.addTriangle(a, b, c, {0, 1, 0}, Paint::of(colourAt((a + b + c) / 3.f)));
        m.addTriangle(a, c, d, {0, 1, 0}, Paint::of(colourAt((a + c + d) / 3.f)));
      } else {
        m.addTriangle(a, b, d, {0, 1, 0}, Paint::of(colourAt((a + b + d) / 3.f)));
        m.addTriangle(b, c, d, {0, 1, 0}, Paint::of(colourAt((b + c + d) / 3.f)));
      }
    }
  // The sides.
  const Paint earth = Paint::of(kEarth);
  // Keeps the sides at least 0.01 high even when bottom is not below top.
  const float lo = std::min(bottom, top - 0.01f);
  // The upper edge uses plain top, which works because the relief fades to 0 at the border. No
  // underside is built.
  m.addQuad({min.x, lo, min.y}, {max.x, lo, min.y}, {max.x, top, min.y}, {min.x, top, min.y}, {0, 0, -1}, earth);
  m.addQuad({min.x, lo, max.y}, {min.x, top, max.y}, {max.x, top, max.y}, {max.x, lo, max.y}, {0, 0, 1}, earth);
  m.addQuad({min.x, lo, min.y}, {min.x, top, min.y}, {min.x, top, max.y}, {min.x, lo, max.y}, {-1, 0, 0}, earth);
  m.addQuad({max.x, lo, min.y}, {max.x, lo, max.y}, {max.x, top, max.y}, {max.x, top, min.y}, {1, 0, 0}, earth);
  return m;
}

MeshData buildRock() {
  MeshData m;
  // Both spheres are centred lower than their vertical reach, so the rock's base sinks below y =
  // 0.
  m.addSphere(0.5f, 6, 4, Paint::of({0.55f, 0.53f, 0.5f}), at({0.f, 0.25f, 0.f}, {10.f, 30.f, 0.f}, {1.f, 0.7f, 0.85f}));
  m.addSphere(0.3f, 5, 3, Paint::of({0.48f, 0.46f, 0.44f}), at({0.35f, 0.15f, 0.2f}, {0.f, 70.f, 15.f}));
  return m;
}

MeshData buildTree() {
  MeshData m;
  m.addPrism(5, 0.09f, 0.07f, 0.45f, Paint::of(kWood), at({0.f, 0.f, 0.f}));
  // The foliage starts at 0.35, below the trunk's top at 0.45, and the upper cone starts inside
  // the lower one, so no gaps show.
  m.addPrism(7, 0.45f, 0.f, 0.55f, Paint::of({0.20f, 0.45f, 0.20f}), at({0.f, 0.35f, 0.f}));
  m.addPrism(7, 0.34f, 0.f, 0.45f, Paint::of({0.24f, 0.52f, 0.22f}), at({0.f, 0.6f, 0.f}));
  return m;
}

MeshData buildArrow() {
  MeshData m;
  m.addBox({0.f, 0.f, -0.05f}, {0.03f, 0.03f, 0.9f}, Paint::of({0.55f, 0.40f, 0.22f}));
  // The head is turned to lie along Z and starts at 0.38, just inside the shaft, which ends at
  // 0.4.
  m.addPrism(4, 0.05f, 0.f, 0.14f, Paint::of({0.6f, 0.62f, 0.66f}), at({0.f, 0.f, 0.38f}, {90.f, 0.f, 0.f}));
  m.addBox({0.f, 0.f, -0.44f}, {0.01f, 0.09f, 0.14f}, Paint::of({0.95f, 0.95f, 0.92f}));
  m.addBox({0.f, 0.f, -0.44f}, {0.09f, 0.01f, 0.14f}, Paint::of({0.95f, 0.95f, 0.92f}));
  return m;
}

MeshData buildDisc() {
  MeshData m;
  // An inner radius of 0 closes the ring into a disc.
  m.addRing(0.f, 1.f, 12, Paint::side());
  return m;
}

MeshData buildRing() {
  MeshData m;
  m.addRing(0.82f, 1.f, 20, Paint::side());
  return m;
}

MeshData buildBox() {
  MeshData m;
  // Centred with unit edges, so an instance's scale is directly the box's size and its position
  // must be the box's centre.
  m.addBox({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, Paint::side());
  return m;
}

}  // namespace cb
