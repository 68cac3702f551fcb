// The battle's crowd under NavAgent: long paths walked corridor by corridor,
// armies pressed against obstacles without entering them, and the same walk
// with any number of worker threads.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "nav/NavTestSupport.h"
#include "platform/core/Workers.h"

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
/// and turns move and turn its rider, which then joins the crowd again where it was carried. Part
/// way, the carriers are set down by hand beyond the edge of the mesh, and the step puts each back
/// on the edge, its rider with it. Every agent's place and heading at the end.
std::vector<float> carriedRiders(int threads) {
  ThreadsScope scope(threads);
  Field f;
  f.ground(40.f, 40.f);
  std::vector<NavAgent*> all;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 at(-12.f + float(i % 4) * 3.f, 0.f, -3.f + float(i / 4) * 6.f);
    NavAgent* carrier = f.agent(at, "Carrier");
    NavAgent* rider = f.agent(at + glm::vec3(-1.5f, 0.f, 0.5f), "Rider");
    rider->object().setParent(&carrier->object());
    EXPECT_TRUE(carrier->setDestination({12.f, 0.f, float(i) * 2.f - 7.f}));
    EXPECT_TRUE(rider->setDestination({-12.f, 0.f, 10.f}));
    all.insert(all.end(), {carrier, rider});
  }
  for (int frame = 0; frame < 90; ++frame) {
    if (frame == 45)
      for (std::size_t i = 0; i < all.size(); i += 2) {
        const glm::vec3 p = all[i]->transform().position();
        all[i]->transform().setPosition({20.8f, 0.f, p.z});
      }
    f.te.frames(1);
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
  const std::vector<float> one = carriedRiders(1);
  // The carriers came back onto the mesh at its edge (and walk back from it), and carried their
  // riders far from where those would walk by themselves.
  for (std::size_t i = 0; i < one.size(); i += 14) {
    EXPECT_LT(one[i], 20.f) << "carrier " << i / 14;
    EXPECT_GT(one[i], 15.f) << "carrier " << i / 14;
    EXPECT_GT(one[i + 7], 5.f) << "rider " << i / 14;
  }
  for (const int threads : {2, 4}) {
    const std::vector<float> many = carriedRiders(threads);
    ASSERT_EQ(many.size(), one.size());
    EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0) << threads << " threads";
  }
}

}  // namespace
}  // namespace cb
