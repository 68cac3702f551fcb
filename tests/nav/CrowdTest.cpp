// The battle's crowd under NavAgent: long paths walked corridor by corridor,
// armies pressed against obstacles without entering them, and the same walk
// with any number of worker threads.

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "nav/NavTestSupport.h"
#include "platform/core/Workers.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavSettings.h"

namespace cb {
namespace {

using test::Field;
using test::flatDistance;

struct ThreadsScope {
  explicit ThreadsScope(int n) { workers::setThreads(n); }
  ~ThreadsScope() { workers::setThreads(0); }
};

// A slalom: walls from alternate sides of a long strip, so that the path winds through far more
// polygons than one corridor holds, and a straight line would cross every wall.
struct Slalom {
  static constexpr int kWalls = 14;
  Field f;
  Slalom() {
    f.ground(160.f, 20.f);
    for (int i = 0; i < kWalls; ++i) {
      const float side = i % 2 ? 1.f : -1.f;
      f.obstacle({-65.f + float(i) * 10.f, 1.f, side * 3.f}, {1.f, 2.f, 14.f});
    }
  }
  /// Inside a wall, or within `margin` of one.
  static bool inWall(const glm::vec3& p, float margin) {
    for (int i = 0; i < kWalls; ++i) {
      const float side = i % 2 ? 1.f : -1.f;
      const float x = -65.f + float(i) * 10.f, z = side * 3.f;
      if (std::abs(p.x - x) < 0.5f + margin && std::abs(p.z - z) < 7.f + margin) return true;
    }
    return false;
  }
};

TEST(Crowd, WalksAPathLongerThanItsCorridorAroundEveryWall) {
  Slalom s;
  NavAgent* a = s.f.agent({-75.f, 0.f, 0.f});
  ASSERT_TRUE(s.f.nav.build());
  const glm::vec3 goal(75.f, 0.f, 0.f);
  const NavPath path = s.f.nav.findPath({-75.f, 0.f, 0.f}, goal);
  ASSERT_TRUE(path.complete);
  ASSERT_GT(path.length(), 150.f + 10.f);  // it winds
  ASSERT_TRUE(a->setDestination(goal));

  bool touched = false;
  const bool arrived = s.f.runUntil(
      [&] {
        touched = touched || Slalom::inWall(a->transform().position(), 0.2f);
        return flatDistance(a->transform().position(), goal) < 0.2f && a->velocity() == glm::vec3(0.f);
      },
      2.f * path.length() / a->speed);
  EXPECT_TRUE(arrived) << "stands at " << a->transform().position().x << ", " << a->transform().position().z;
  EXPECT_FALSE(touched);
  EXPECT_LE(a->remainingDistance(), 0.05f + 1e-4f);  // the arrival tolerance
}

TEST(Crowd, RemainingDistanceCountsThePathBeyondTheCorridor) {
  Slalom s;
  NavAgent* a = s.f.agent({-75.f, 0.f, 0.f});
  ASSERT_TRUE(s.f.nav.build());
  const glm::vec3 goal(75.f, 0.f, 0.f);
  const float length = s.f.nav.findPath({-75.f, 0.f, 0.f}, goal).length();
  ASSERT_TRUE(a->setDestination(goal));
  s.f.te.frames(3);
  ASSERT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), length, 2.f);
}

/// Two armies of `perSide` walking into each other through a gate between two blocks, each unit
/// to its counterpart's place; every unit's place after `seconds`.
std::vector<float> armiesThroughAGate(int threads, float seconds, bool* enteredBlock) {
  ThreadsScope scope(threads);
  Field f;
  f.ground(80.f, 60.f);
  // Two blocks leave a gate 6 wide at z in (-3, 3).
  f.obstacle({0.f, 1.f, 16.5f}, {4.f, 2.f, 27.f});
  f.obstacle({0.f, 1.f, -16.5f}, {4.f, 2.f, 27.f});
  std::vector<NavAgent*> agents;
  std::vector<glm::vec3> goals;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 200; ++i) {
      const float toward = side == 0 ? 1.f : -1.f;
      const glm::vec3 at(-toward * (8.f + float(i / 20) * 1.5f), 0.f, -14.25f + float(i % 20) * 1.5f);
      agents.push_back(f.agent(at));
      goals.push_back({-at.x, 0.f, at.z});
    }
  EXPECT_TRUE(f.nav.build());
  for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_TRUE(agents[i]->setDestination(goals[i]));
  std::vector<float> places;
  for (int frame = 0; frame < int(seconds * 60.f); ++frame) {
    f.te.frames(1);
    for (NavAgent* a : agents) {
      const glm::vec3 p = a->transform().position();
      // The blocks less the body of an agent that grazes a corner of the mesh outline.
      if (std::abs(p.x) < 2.f - 0.1f && std::abs(p.z) > 3.f + 0.1f) *enteredBlock = true;
    }
  }
  for (NavAgent* a : agents) {
    const glm::vec3 p = a->transform().position();
    places.insert(places.end(), {p.x, p.y, p.z});
  }
  return places;
}

TEST(Crowd, ArmiesPressedThroughAGateNeverEnterTheBlocksAndWalkAlikeOnAnyThreadCount) {
  bool entered = false;
  const std::vector<float> one = armiesThroughAGate(1, 6.f, &entered);
  EXPECT_FALSE(entered);
  for (const int threads : {2, 4, 0}) {
    const std::vector<float> many = armiesThroughAGate(threads, 6.f, &entered);
    ASSERT_EQ(many.size(), one.size());
    EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0) << threads << " threads";
  }
  EXPECT_FALSE(entered);
  // Some made it through the gate by then.
  int through = 0;
  for (std::size_t i = 0; i < one.size() / 3; ++i)
    if ((i < 200 && one[i * 3] > 2.f) || (i >= 200 && one[i * 3] < -2.f)) ++through;
  EXPECT_GT(through, 10);
}

/// Riders: agents whose objects hang below other agents' (the carriers), so that a carrier's walk
/// and turns move and turn its rider, which then joins the crowd again where it was carried. Each
/// carrier also carries a banner, an object with an indexed tag and no agent, which only the
/// carrier's moves move: the scene's index must hear of them, and answers where the banners are
/// throughout. Part way, the carriers from `firstSetDown` on are set down by hand beyond the edge
/// of the mesh, and the step puts each back on the edge, its rider with it. Every agent's place
/// and heading at the end.
std::vector<float> carriedRiders(int threads, int firstSetDown) {
  ThreadsScope scope(threads);
  Field f;
  f.ground(40.f, 40.f);
  Scene& scene = f.te.scene();
  std::vector<NavAgent*> all;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 at(-12.f + float(i % 4) * 3.f, 0.f, -3.f + float(i / 4) * 6.f);
    NavAgent* carrier = f.agent(at, "Carrier");
    NavAgent* rider = f.agent(at + glm::vec3(-1.5f, 0.f, 0.5f), "Rider");
    rider->object().setParent(&carrier->object());
    SceneObject* banner = scene.createObject("Banner");
    banner->setTag("Banner");
    banner->setParent(&carrier->object());
    banner->transform.setLocalPosition({0.f, 2.f, 0.4f * float(i)});
    EXPECT_TRUE(carrier->setDestination({12.f, 0.f, float(i) * 2.f - 7.f}));
    EXPECT_TRUE(rider->setDestination({-12.f, 0.f, 10.f}));
    all.insert(all.end(), {carrier, rider});
  }
  const auto walkNearest = [&](const glm::vec3& p) {
    SceneObject* best = nullptr;
    for (SceneObject* b : scene.findAllWithTag("Banner"))
      if (!best || glm::distance(p, b->transform.position()) < glm::distance(p, best->transform.position())) best = b;
    return best;
  };
  scene.spatial().nearest("Banner", glm::vec3(0.f));  // the banners are indexed from now on
  for (int frame = 0; frame < 90; ++frame) {
    if (frame == 45)
      for (std::size_t i = std::size_t(firstSetDown) * 2; i < all.size(); i += 2) {
        const glm::vec3 p = all[i]->transform().position();
        all[i]->transform().setPosition({20.8f, 0.f, p.z});
      }
    f.te.frames(1);
    for (const glm::vec3 p : {glm::vec3(-12.f, 0.f, -3.f), glm::vec3(0.f), glm::vec3(12.f, 0.f, 5.f)})
      if (scene.spatial().nearest("Banner", p) != walkNearest(p)) {
        ADD_FAILURE() << "frame " << frame << ": the index lost a banner near (" << p.x << ", " << p.z << ")";
        return {};
      }
  }
  std::vector<float> out;
  for (NavAgent* a : all) {
    const glm::vec3 p = a->transform().position();
    const glm::quat q = a->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(Crowd, RidersOfWalkingAgentsMoveAndTurnAlikeOnAnyThreadCount) {
  // Every carrier set down, or only the later ones (the agents before them go to the crowd as
  // they are, those after are seen to in turn).
  for (const int firstSetDown : {0, 5}) {
    SCOPED_TRACE(firstSetDown);
    const std::vector<float> one = carriedRiders(1, firstSetDown);
    // The carriers set down came back onto the mesh at its edge (and walk back from it), and
    // carried their riders far from where those would walk by themselves.
    for (std::size_t i = std::size_t(firstSetDown) * 14; i < one.size(); i += 14) {
      EXPECT_LT(one[i], 20.f) << "carrier " << i / 14;
      EXPECT_GT(one[i], 15.f) << "carrier " << i / 14;
      EXPECT_GT(one[i + 7], 5.f) << "rider " << i / 14;
    }
    for (const int threads : {2, 4}) {
      const std::vector<float> many = carriedRiders(threads, firstSetDown);
      ASSERT_EQ(many.size(), one.size());
      EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0) << threads << " threads";
    }
  }
}

// Every agent heeds the nearest few within its range: a walking agent its query range, a standing
// one only what may touch it. The crowd mixes a dense heap (far more agents in range than the
// few), a sparse scatter (fewer than the few nearby, so the search reaches out to the whole
// range) and a lattice (many at exactly equal distances). Checked against every pair.
TEST(Crowd, EveryAgentHeedsTheNearestFewWithinItsRange) {
  NavGeometry ground;
  ground.addBox(glm::mat4(1.f), {0.f, -0.5f, 0.f}, {80.f, 1.f, 80.f});
  std::string error;
  const NavMeshPtr mesh = NavMeshBuilder::build(ground, NavSettings{}, error);
  ASSERT_TRUE(mesh) << error;
  constexpr float kMaxRadius = 1.5f;
  Crowd crowd;
  ASSERT_TRUE(crowd.init(1200, kMaxRadius, *mesh));

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  std::vector<glm::vec3> at;
  for (int i = 0; i < 200; ++i) at.emplace_back(-20.f + 2.f * unit(rng), 0.f, -20.f + 2.f * unit(rng));  // heap
  for (int i = 0; i < 300; ++i) at.emplace_back(-35.f + 70.f * unit(rng), 0.f, 5.f + 30.f * unit(rng));  // scatter
  for (int i = 0; i < 400; ++i) at.emplace_back(5.f + float(i % 20) * 0.75f, 0.f, -30.f + float(i / 20) * 0.75f);
  const float extents[3] = {2.f, 4.f, 2.f};
  const dtQueryFilter everywhere;
  Crowd::Params walker;
  walker.radius = 0.4f;
  walker.queryRange = 3.2f;
  walker.flags = Crowd::kSeparation | Crowd::kAvoidance;
  Crowd::Params stander = walker;
  stander.flags = 0;
  for (std::size_t k = 0; k < at.size(); ++k) {
    dtPolyRef poly = 0;
    float nearest[3];
    crowd.query().findNearestPoly(&at[k].x, extents, &everywhere, &poly, nearest);
    ASSERT_NE(poly, 0u);
    at[k] = {nearest[0], nearest[1], nearest[2]};
    const bool walks = k % 2 == 0;
    const int i = crowd.add(at[k], poly, walks ? walker : stander);
    ASSERT_EQ(i, int(k));
    if (walks) crowd.requestMove(i, poly, at[k] + glm::vec3(3.f, 0.f, 0.f));
  }
  crowd.step(1.f / 50.f);

  int reachedOut = 0, heaped = 0;
  for (int i = 0; i < int(at.size()); ++i) {
    const float range = i % 2 == 0 ? walker.queryRange : std::min(stander.queryRange, stander.radius + kMaxRadius + 0.05f);
    std::vector<float> expected;
    for (int j = 0; j < int(at.size()); ++j) {
      const float dx = at[std::size_t(j)].x - at[std::size_t(i)].x, dz = at[std::size_t(j)].z - at[std::size_t(i)].z;
      const float d2 = dx * dx + dz * dz;
      if (j != i && d2 <= range * range) expected.push_back(d2);
    }
    std::sort(expected.begin(), expected.end());
    if (expected.size() > 64) ++heaped;
    if (expected.size() < std::size_t(Crowd::kNeighbours)) ++reachedOut;
    expected.resize(std::min(expected.size(), std::size_t(Crowd::kNeighbours)));
    std::vector<float> heeded;
    for (int m = 0; m < crowd.neighbourCount(i); ++m) {
      const glm::vec3 o = at[std::size_t(crowd.neighbours(i)[m])];
      const float dx = o.x - at[std::size_t(i)].x, dz = o.z - at[std::size_t(i)].z;
      heeded.push_back(dx * dx + dz * dz);
    }
    EXPECT_EQ(heeded, expected) << "agent " << i << " at " << at[std::size_t(i)].x << ", " << at[std::size_t(i)].z;
  }
  EXPECT_GT(heaped, 50);  // the cases the crowd is shaped for, all met
  EXPECT_GT(reachedOut, 20);
}

}  // namespace
}  // namespace cb
