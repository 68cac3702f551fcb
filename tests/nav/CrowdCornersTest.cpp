// The crowd's corners of a corridor are Detour's straight path to the last bit: the same count,
// the same floats, the same flags, over crowds walking a maze of walls and over the odd corridors
// (a start on the first portal, one polygon, an end off the last one, a polygon that is no way on).
// So are its moves over the surface at the end of a step: Detour's move, corridor and height.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include "platform/nav/Crowd.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavSettings.h"

namespace cb {
namespace {

constexpr int kMaxCorners = 32;  // enough for the whole funnel of a full corridor

// Ground 80 x 80 with walls at odd angles and posts, so that corridors turn at corners of every
// direction, and a crowd on it.
struct Maze {
  NavMeshPtr mesh;
  NavQueryPtr detour{dtAllocNavMeshQuery()};
  Crowd crowd;
  const dtQueryFilter everywhere;

  /// `slopes`: hills and ramps across the ground too, so that the surface's height varies within
  /// polygons.
  explicit Maze(int capacity = 1, bool slopes = false) {
    NavGeometry g;
    g.addBox(glm::mat4(1.f), {0.f, -0.5f, 0.f}, {80.f, 1.f, 80.f});
    if (slopes)
      for (int i = 0; i < 5; ++i) {
        const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.f), {-30.f + float(i) * 15.f, -0.9f, 30.f - float(i) * 14.f}),
                                        0.12f + 0.07f * float(i), {i % 2 ? 1.f : 0.f, 0.f, i % 2 ? 0.f : 1.f});
        g.addBox(m, {0.f, 0.f, 0.f}, {12.f, 2.f, 12.f});
      }
    for (int i = 0; i < 9; ++i) {
      const float x = -28.f + float(i) * 7.f, z = i % 2 ? 9.f : -9.f;
      const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.f), {x, 0.f, z}), 0.3f * float(i - 4), {0.f, 1.f, 0.f});
      g.carveBox(m, {0.f, 1.f, 0.f}, {1.f, 2.f, 22.f}, 2.f);
    }
    for (int i = 0; i < 6; ++i)
      g.carveBox(glm::mat4(1.f), {-25.f + float(i) * 10.f, 1.f, i % 2 ? -25.f : 25.f}, {2.f, 2.f, 2.f}, 2.f);
    std::string error;
    mesh = NavMeshBuilder::build(g, NavSettings{}, error);
    EXPECT_TRUE(mesh) << error;
    EXPECT_TRUE(detour && dtStatusSucceed(detour->init(mesh.get(), 2048)));
    EXPECT_TRUE(crowd.init(capacity, 0.5f, *mesh));
  }

  dtPolyRef polyAt(glm::vec3& p) const {
    const float extents[3] = {2.f, 4.f, 2.f};
    dtPolyRef ref = 0;
    float nearest[3];
    detour->findNearestPoly(&p.x, extents, &everywhere, &ref, nearest);
    p = {nearest[0], nearest[1], nearest[2]};
    return ref;
  }
  std::vector<dtPolyRef> corridor(glm::vec3 from, glm::vec3 to, int most = Crowd::kCorridor) const {
    const dtPolyRef a = polyAt(from), b = polyAt(to);
    std::vector<dtPolyRef> path(static_cast<std::size_t>(most));
    int n = 0;
    detour->findPath(a, b, &from.x, &to.x, &everywhere, path.data(), &n, most);
    path.resize(std::size_t(n));
    return path;
  }
  /// The ends of the portal from polygon `from` to its neighbour `to`, as the mesh has them.
  bool portal(dtPolyRef from, dtPolyRef to, glm::vec3& left, glm::vec3& right) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(from, &tile, &poly))) return false;
    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
      if (tile->links[l].ref != to) continue;
      const int edge = tile->links[l].edge;
      const float* v0 = &tile->verts[poly->verts[edge] * 3];
      const float* v1 = &tile->verts[poly->verts[(edge + 1) % poly->vertCount] * 3];
      left = {v0[0], v0[1], v0[2]};
      right = {v1[0], v1[1], v1[2]};
      return true;
    }
    return false;
  }
};

/// What a straight path gave: every byte of the buffers (filled alike beforehand), so that a
/// write past the corners counts too.
struct Corners {
  int n = -1;
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  Corners() {
    std::memset(verts, 0xab, sizeof verts);
    std::memset(flags, 0xcd, sizeof flags);
  }
  bool operator==(const Corners& o) const {
    return n == o.n && std::memcmp(verts, o.verts, sizeof verts) == 0 && std::memcmp(flags, o.flags, sizeof flags) == 0;
  }
};

std::string describe(const Corners& c) {
  std::string s = std::to_string(c.n) + " corners:";
  for (int k = 0; k < c.n && k < kMaxCorners; ++k)
    s += " (" + std::to_string(c.verts[k * 3]) + ", " + std::to_string(c.verts[k * 3 + 1]) + ", " +
         std::to_string(c.verts[k * 3 + 2]) + " flags " + std::to_string(c.flags[k]) + ")";
  return s;
}

/// Ours and Detour's for the same corridor; empty when they agree, else both.
std::string differences(Maze& m, const glm::vec3& start, const glm::vec3& end, const dtPolyRef* path, int npath,
                        int max) {
  Corners ours, theirs;
  ours.n = m.crowd.straightPath(start, end, path, npath, ours.verts, ours.flags, max);
  theirs.n = 0;
  m.detour->findStraightPath(&start.x, &end.x, path, npath, theirs.verts, theirs.flags, nullptr, &theirs.n, max);
  if (ours == theirs) return {};
  return "ours " + describe(ours) + "\nDetour's " + describe(theirs);
}

// Armies cross the maze both ways and jostle at its gaps: agents slide along walls, stand pressed
// into corners and step across portals, their corridors renewed and shortcut as they go. At every
// step each walking agent's corners match Detour's, for the few the crowd steers by and for the
// whole funnel; so do starts put right on its first portal and a hair to either side of it, within
// and beyond the distance at which the funnel passes that portal.
TEST(CrowdCorners, AreDetoursForCrowdsWalkingAMaze) {
  constexpr int kAgents = 240;
  Maze m(kAgents);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> across(-36.f, 36.f), side(30.f, 37.f);
  for (int i = 0; i < kAgents; ++i) {
    const float dir = i % 2 ? 1.f : -1.f;
    glm::vec3 at(-dir * side(rng), 0.f, across(rng)), goal(dir * side(rng), 0.f, across(rng) * 0.2f);
    const dtPolyRef from = m.polyAt(at), to = m.polyAt(goal);
    ASSERT_TRUE(from && to);
    Crowd::Params p;
    p.radius = 0.4f;
    p.flags = Crowd::kAnticipateTurns | Crowd::kSeparation | Crowd::kAvoidance |
              (i % 3 == 0 ? Crowd::kOptimizeVisibility : 0);
    ASSERT_EQ(m.crowd.add(at, from, p), i);
    m.crowd.requestMove(i, to, goal);
  }

  int checked = 0, probed = 0, failures = 0;
  auto check = [&](const glm::vec3& start, int i, int max, const char* what, int step) {
    const std::string diff =
        differences(m, start, m.crowd.corridorEnd(i), m.crowd.corridor(i), m.crowd.corridorLength(i), max);
    if (!diff.empty() && ++failures <= 5) ADD_FAILURE() << what << ", agent " << i << ", step " << step << "\n" << diff;
  };
  for (int step = 0; step < 900; ++step) {
    m.crowd.step(1.f / 50.f);
    for (int i = 0; i < kAgents; ++i) {
      if (m.crowd.targetState(i) != Crowd::Target::Valid) continue;
      check(m.crowd.position(i), i, Crowd::kCorners + 1, "the corners steered by", step);
      check(m.crowd.position(i), i, kMaxCorners, "the whole funnel", step);
      ++checked;
      const dtPolyRef* path = m.crowd.corridor(i);
      if (step % 8 != i % 8 || m.crowd.corridorLength(i) < 2) continue;
      glm::vec3 left, right;
      ASSERT_TRUE(m.portal(path[0], path[1], left, right));
      const glm::vec3 along = right - left, across = glm::normalize(glm::vec3(-along.z, 0.f, along.x));
      const glm::vec3 mid = left + along * 0.5f;
      for (const glm::vec3& start : {left, right, mid, mid + across * 0.0009f, mid - across * 0.0009f,
                                     mid + across * 0.0011f, mid - across * 0.0011f}) {
        check(start, i, Crowd::kCorners + 1, "a start on the first portal", step);
        check(start, i, kMaxCorners, "a start on the first portal, the whole funnel", step);
      }
      ++probed;
    }
  }
  EXPECT_EQ(failures, 0);
  // The crowd walked: most agents on most steps, and the armies met in the middle.
  EXPECT_GT(checked, kAgents * 900 / 2);
  EXPECT_GT(probed, 1000);
  int crossed = 0;
  for (int i = 0; i < kAgents; ++i) crossed += (i % 2 ? 1.f : -1.f) * m.crowd.position(i).x > 0.f;
  EXPECT_GT(crossed, kAgents / 2);
}

// The odd corridors, each against Detour with room for the few corners and for all of them.
TEST(CrowdCorners, AreDetoursForTheOddCorridors) {
  Maze m;
  glm::vec3 a(-34.f, 0.f, 20.f), b(34.f, 0.f, -20.f), c(-10.f, 0.f, 30.f);
  const std::vector<dtPolyRef> longWay = m.corridor(a, b);
  const std::vector<dtPolyRef> shortWay = m.corridor(a, c, 6);
  ASSERT_GE(longWay.size(), 12u);
  ASSERT_EQ(shortWay.size(), 6u);
  const dtPolyRef start = m.polyAt(a);
  m.polyAt(b);
  m.polyAt(c);
  glm::vec3 onPortal, other;
  ASSERT_TRUE(m.portal(longWay[0], longWay[1], onPortal, other));
  const glm::vec3 portalMid = (onPortal + other) * 0.5f;
  // A polygon far from the start.
  const dtPolyRef far = longWay.back();
  // A ref of no polygon: the last of the mesh's, and well beyond.
  const dtPolyRef none = longWay[0] + 100000;

  struct Case {
    const char* what;
    glm::vec3 start, end;
    std::vector<dtPolyRef> path;
  };
  auto with = [](std::vector<dtPolyRef> p, std::size_t at, dtPolyRef ref) {
    p[at] = ref;
    return p;
  };
  const Case cases[] = {
      {"the long way", a, b, longWay},
      {"a start on the end of the first portal", onPortal, b, longWay},
      {"a start on the middle of the first portal", portalMid, b, longWay},
      {"a start beyond the first polygon", a + glm::vec3(-6.f, 0.f, 3.f), b, longWay},
      {"a corridor of one polygon", a, a + glm::vec3(0.3f, 0.f, 0.2f), {start}},
      {"a corridor of one polygon, the end off it", a, b, {start}},
      {"a start and end at the same spot", a, a, {start}},
      {"a start and end at the same spot, two polygons", portalMid, portalMid, {longWay[0], longWay[1]}},
      {"the end beyond the last polygon", a, c + glm::vec3(30.f, 0.f, -50.f), shortWay},
      {"a polygon in the corridor that is no way on", a, c, with(shortWay, 3, far)},
      {"a ref of no polygon in the corridor", a, c, with(shortWay, 2, none)},
      {"a ref of no polygon next after the first", a, c, with(shortWay, 1, none)},
      {"a ref of none at all in the corridor", a, c, with(shortWay, 4, 0)},
      {"a first polygon of no ref", a, c, with(shortWay, 0, none)},
      {"a last polygon of no ref", a, c, with(shortWay, 5, none)},
      {"no corridor", a, c, {}},
      {"a start not a number", glm::vec3(NAN), c, shortWay},
      {"an end not a number", a, glm::vec3(0.f, INFINITY, 0.f), shortWay},
  };
  for (const Case& k : cases)
    for (const int max : {1, 2, Crowd::kCorners + 1, kMaxCorners}) {
      const std::string diff = differences(m, k.start, k.end, k.path.data(), int(k.path.size()), max);
      EXPECT_TRUE(diff.empty()) << k.what << ", room for " << max << "\n" << diff;
    }
}

/// A move over the surface and where it leaves the corridor, byte for byte.
struct Move {
  bool ok = false;
  int npath = 0;
  dtPolyRef path[Crowd::kCorridor];
  glm::vec3 at{1234.5f};
  bool operator==(const Move& o) const {
    return ok == o.ok && npath == o.npath && std::memcmp(path, o.path, sizeof path) == 0 &&
           std::memcmp(&at, &o.at, sizeof at) == 0;
  }
};

std::string describe(const Move& m) {
  std::string s = std::string(m.ok ? "moved" : "failed") + " to (" + std::to_string(m.at.x) + ", " +
                  std::to_string(m.at.y) + ", " + std::to_string(m.at.z) + "), corridor of " + std::to_string(m.npath) + ":";
  for (int k = 0; k < m.npath && k < Crowd::kCorridor; ++k) s += " " + std::to_string(m.path[k]);
  return s;
}

// Steps of every length from points all over the mesh (hills and ramps among the walls), along
// corridors to far goals: within the polygon the step starts on (most of a crowd's), onto its
// edges and corners, across portals, into walls and off the mesh, and with points that are not
// numbers. The crowd's move gives what Detour's query gives with the corridor's merge and the
// surface's height, to the last bit, and keeps the corridor as Detour would.
TEST(CrowdMoves, AreDetoursOverTheSurface) {
  Maze m(1, true);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> anywhere(-38.f, 38.f), turn(0.f, 6.2831853f);
  const float lengths[] = {0.f, 1e-4f, 0.01f, 0.07f, 0.3f, 1.f, 4.f, 25.f};
  int checked = 0, stayed = 0, left = 0, failures = 0;
  auto check = [&](const char* what, const std::vector<dtPolyRef>& corridor, const glm::vec3& from, const glm::vec3& to) {
    Move ours, theirs;
    std::fill(std::begin(ours.path), std::end(ours.path), 0xdeadu);
    std::copy(corridor.begin(), corridor.end(), ours.path);
    std::memcpy(theirs.path, ours.path, sizeof ours.path);
    ours.npath = theirs.npath = int(corridor.size());
    ours.ok = m.crowd.moveAlong(m.crowd.query(), ours.path, ours.npath, from, to, ours.at);

    float result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    theirs.ok = dtStatusSucceed(
        m.detour->moveAlongSurface(theirs.path[0], &from.x, &to.x, &m.everywhere, result, visited, &nvisited, 16));
    if (theirs.ok) {
      theirs.npath = dtMergeCorridorStartMoved(theirs.path, theirs.npath, Crowd::kCorridor, visited, nvisited);
      float h = from.y;
      m.detour->getPolyHeight(theirs.path[0], result, &h);
      theirs.at = {result[0], h, result[2]};
      (nvisited == 1 && std::memcmp(result, &to.x, sizeof result) == 0 ? stayed : left)++;
    }
    ++checked;
    if (!(ours == theirs) && ++failures <= 5)
      ADD_FAILURE() << what << " from (" << from.x << ", " << from.y << ", " << from.z << ") to (" << to.x << ", "
                    << to.y << ", " << to.z << ")\nours " << describe(ours) << "\nDetour's " << describe(theirs);
  };
  for (int sample = 0; sample < 400; ++sample) {
    glm::vec3 from(anywhere(rng), 3.f, anywhere(rng)), goal(anywhere(rng), 3.f, anywhere(rng));
    if (!m.polyAt(from) || !m.polyAt(goal)) continue;
    const std::vector<dtPolyRef> corridor = m.corridor(from, goal);
    if (corridor.empty()) continue;
    for (const float length : lengths) {
      const float a = turn(rng);
      const glm::vec3 step(std::sin(a) * length, 0.f, std::cos(a) * length);
      check("a step", corridor, from, from + step);
      check("a step that also climbs", corridor, from, from + step + glm::vec3(0.f, 0.5f, 0.f));
    }
    // Onto the corners and edges of the polygon it starts on, and just past them.
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(dtStatusSucceed(m.mesh->getTileAndPolyByRef(corridor[0], &tile, &poly)));
    for (int v = 0; v < poly->vertCount; ++v) {
      const float* p0 = &tile->verts[poly->verts[v] * 3];
      const float* p1 = &tile->verts[poly->verts[(v + 1) % poly->vertCount] * 3];
      const glm::vec3 corner(p0[0], p0[1], p0[2]), mid((p0[0] + p1[0]) * 0.5f, (p0[1] + p1[1]) * 0.5f, (p0[2] + p1[2]) * 0.5f);
      const glm::vec3 out = glm::normalize(glm::vec3(mid.x - from.x, 0.f, mid.z - from.z));
      for (const glm::vec3& to : {corner, mid, mid + out * 1e-4f, mid - out * 1e-4f, corner + out * 0.05f})
        check("onto the polygon's edge", corridor, from, to);
    }
  }
  // And where nothing is a number, or the corridor starts on no polygon.
  glm::vec3 from(5.f, 3.f, 5.f), goal(-20.f, 3.f, -20.f);
  ASSERT_TRUE(m.polyAt(from) && m.polyAt(goal));
  std::vector<dtPolyRef> corridor = m.corridor(from, goal);
  ASSERT_FALSE(corridor.empty());
  check("to a point not a number", corridor, from, glm::vec3(NAN, 0.f, 1.f));
  check("from a point not a number", corridor, glm::vec3(0.f, INFINITY, 0.f), from);
  corridor[0] += 100000;
  check("from a ref of no polygon", corridor, from, from + glm::vec3(0.05f, 0.f, 0.f));

  EXPECT_EQ(failures, 0);
  // Both kinds of move were made many times: a step within its polygon, and one beyond it.
  EXPECT_GT(stayed, 1000);
  EXPECT_GT(left, 1000);
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace cb
