// Path agents: placing, walking to a destination, stopping distance, stop and
// resume, remaining distance, enabling and disabling, warps, turning, crowds.

#include <gtest/gtest.h>

#include "nav/NavTestSupport.h"

namespace cb {
namespace {

using test::Field;
using test::flatDistance;

class NavAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.ground();
    ASSERT_TRUE(f.nav.build());
  }
  /// An agent at `from`, sent to `to`.
  NavAgent* walker(const glm::vec3& from, const glm::vec3& to) {
    NavAgent* a = f.agent(from);
    EXPECT_TRUE(a->setDestination(to));
    return a;
  }
  bool atRest(NavAgent* a) { return a->velocity() == glm::vec3(0.f); }
  Field f;
};

TEST_F(NavAgentTest, IsPlacedOnTheNearestPointOfTheMeshWhenItWakes) {
  NavAgent* above = f.agent({3, 1.5f, 4});
  NavAgent* far = f.agent({100, 0, 100});
  EXPECT_TRUE(above->isOnNavMesh());
  EXPECT_NEAR(above->transform().position().y, 0.f, 0.02f);
  EXPECT_NEAR(flatDistance(above->transform().position(), {3, 0, 4}), 0.f, 1e-3f);

  // Too far from any mesh: it stays where it is, off the mesh.
  EXPECT_FALSE(far->isOnNavMesh());
  EXPECT_EQ(far->transform().position(), glm::vec3(100, 0, 100));
  EXPECT_FALSE(far->setDestination({0, 0, 0}));
  f.te.run(0.5f);
  EXPECT_EQ(far->transform().position(), glm::vec3(100, 0, 100));

  // One that wakes before its scene's mesh is built is placed once it is.
  Field early;
  NavAgent* waiting = early.agent({3, 1.5f, 4});
  early.ground();
  EXPECT_FALSE(waiting->isOnNavMesh());
  EXPECT_TRUE(waiting->setDestination({5, 0, 5}));  // kept until then
  early.te.run(0.1f);
  EXPECT_TRUE(waiting->isOnNavMesh());
  EXPECT_NEAR(waiting->transform().position().y, 0.f, 0.02f);
  EXPECT_TRUE(waiting->hasPath() || waiting->pathPending());
}

struct Stopping {
  float stoppingDistance;
  bool autoBraking;
  float closest;   // how near the destination it may end up
  float farthest;  // how far from it
  float radius = 0.5f;
};

class NavArrival : public NavAgentTest, public ::testing::WithParamInterface<Stopping> {};

TEST_P(NavArrival, WalksToItsDestinationAndStopsWithinTheStoppingDistance) {
  const Stopping c = GetParam();
  const glm::vec3 goal{15, 0, 2};
  NavAgent* a = f.agent({-15, 0, -2});
  a->stoppingDistance = c.stoppingDistance;
  a->autoBraking = c.autoBraking;
  a->radius = c.radius;
  ASSERT_TRUE(a->setDestination(goal));
  EXPECT_NEAR(a->destination().x, goal.x, 1e-3f);

  // It gets going at its acceleration, up to its speed.
  f.te.run(2.f);
  EXPECT_NEAR(glm::length(a->velocity()), a->speed, 0.1f);

  ASSERT_TRUE(f.runUntil([&] { return atRest(a) && a->hasPath(); }, 20.f));
  const float d = flatDistance(a->transform().position(), goal);
  EXPECT_GE(d, c.closest);
  EXPECT_LE(d, c.farthest);
  EXPECT_NEAR(a->remainingDistance(), d, 0.05f);

  // It stays there.
  const glm::vec3 rest = a->transform().position();
  f.te.run(1.f);
  EXPECT_EQ(a->transform().position(), rest);
  EXPECT_TRUE(atRest(a));
}

INSTANTIATE_TEST_SUITE_P(Cases, NavArrival,
                         ::testing::Values(Stopping{0.f, true, 0.f, 0.1f},         //
                                           Stopping{3.f, true, 2.85f, 3.1f},       // brakes to halt at 3
                                           Stopping{3.f, false, 2.1f, 3.1f},       // overshoots while braking
                                           Stopping{1.5f, true, 1.35f, 1.6f},      //
                                           Stopping{0.f, true, 0.f, 0.1f, 0.f}));  // a point-sized agent

TEST_F(NavAgentTest, AShorterStoppingDistanceAfterArrivingWalksItCloser) {
  const glm::vec3 goal{10, 0, 0};
  NavAgent* a = f.agent({-10, 0, 0});
  a->stoppingDistance = 4.f;
  ASSERT_TRUE(a->setDestination(goal));
  ASSERT_TRUE(f.runUntil([&] { return atRest(a) && a->hasPath(); }, 10.f));
  EXPECT_NEAR(flatDistance(a->transform().position(), goal), 4.f, 0.15f);
  a->stoppingDistance = 1.f;
  f.te.run(0.5f);
  ASSERT_TRUE(f.runUntil([&] { return atRest(a); }, 5.f));
  EXPECT_NEAR(flatDistance(a->transform().position(), goal), 1.f, 0.15f);
}

TEST_F(NavAgentTest, StopHaltsItAndResumeWalksOnToTheSameDestination) {
  const glm::vec3 goal{15, 0, 0};
  NavAgent* a = walker({-15, 0, 0}, goal);
  f.te.run(2.f);
  a->stop();
  // It brakes at its acceleration rather than freezing.
  f.te.frames(1);
  EXPECT_GT(glm::length(a->velocity()), 0.f);
  ASSERT_TRUE(f.runUntil([&] { return atRest(a); }, 1.f));
  const glm::vec3 held = a->transform().position();
  f.te.run(1.f);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), flatDistance(held, goal), 0.05f);

  a->resume();
  ASSERT_TRUE(f.runUntil([&] { return atRest(a) && flatDistance(a->transform().position(), goal) < 0.1f; }, 15.f));
  EXPECT_NEAR(a->destination().x, goal.x, 1e-3f);
}

TEST_F(NavAgentTest, RemainingDistanceShrinksAsItWalks) {
  const glm::vec3 goal{12, 0, 12};
  NavAgent* a = walker({-12, 0, -12}, goal);
  // Not known until the path is searched at the next step.
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), Navigation::kUnknownDistance);
  f.te.frames(2);
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->hasPath());

  float last = a->remainingDistance();
  EXPECT_NEAR(last, std::sqrt(2.f) * 24.f, 0.5f);
  for (int i = 0; i < 10; ++i) {
    f.te.run(0.5f);
    const float now = a->remainingDistance();
    EXPECT_LT(now, last);
    EXPECT_NEAR(now, flatDistance(a->transform().position(), goal), 0.05f);
    last = now;
  }
  ASSERT_TRUE(f.runUntil([&] { return atRest(a) && a->remainingDistance() < 0.1f; }, 15.f));

  a->resetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.f);
}

TEST_F(NavAgentTest, FollowsADestinationThatMovesAndHaltsWhenItStops) {
  // A unit chasing a target sets its destination to the target's position every frame.
  NavAgent* a = f.agent({-15, 0, 0});
  a->stoppingDistance = 2.f;
  glm::vec3 target{-5, 0, 0};
  auto chase = [&](float seconds, const glm::vec3& drift) {
    for (int i = 0; i < int(seconds / test::kFrame); ++i) {
      target += drift * test::kFrame;
      ASSERT_TRUE(a->setDestination(target));
      f.te.frames(1);
    }
  };
  // The target walks off at 1.5 units a second, slower than the agent: it catches up and keeps
  // pace just beyond its stopping distance (by what braking from 1.5 takes), without stopping.
  chase(8.f, {1.5f, 0, 0});
  for (int i = 0; i < 10; ++i) {
    chase(0.2f, {1.5f, 0, 0});
    EXPECT_NEAR(flatDistance(a->transform().position(), target), 2.f + 1.5f * 1.5f / (2.f * a->acceleration), 0.1f);
    EXPECT_NEAR(a->velocity().x, 1.5f, 0.1f);
  }

  // The target stands: the agent comes to rest within its stopping distance, and stays there
  // when the target steps nearer.
  chase(2.f, {0, 0, 0});
  EXPECT_EQ(a->velocity(), glm::vec3(0.f));
  const glm::vec3 rest = a->transform().position();
  EXPECT_LE(flatDistance(rest, target), 2.f + 0.1f);
  chase(0.5f, {-1.f, 0, 0});
  EXPECT_EQ(a->transform().position(), rest);
}

TEST_F(NavAgentTest, ADisabledAgentDoesNotMoveAndRejoinsWhereItIsMoved) {
  NavAgent* a = walker({-15, 0, 0}, {15, 0, 0});
  f.te.run(1.f);
  a->setEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  const glm::vec3 left = a->transform().position();
  f.te.run(1.f);
  EXPECT_EQ(a->transform().position(), left);

  // Moved by hand while disabled, it stays put...
  a->transform().setPosition({5, 0.7f, 8});
  f.te.run(0.5f);
  EXPECT_EQ(a->transform().position(), glm::vec3(5, 0.7f, 8));

  // ...and on enabling joins the mesh there, with no destination.
  a->setEnabled(true);
  f.te.frames(1);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(flatDistance(a->transform().position(), {5, 0, 8}), 0.f, 1e-3f);
  EXPECT_NEAR(a->transform().position().y, 0.f, 0.02f);
  EXPECT_FALSE(a->hasPath());
  f.te.run(0.5f);
  EXPECT_NEAR(flatDistance(a->transform().position(), {5, 0, 8}), 0.f, 1e-3f);

  // An inactive object's agent is out of the crowd too.
  a->object().setActive(false);
  EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavAgentTest, MovingTheTransformOrWarpingKeepsTheDestination) {
  const glm::vec3 goal{15, 0, 0};
  NavAgent* a = walker({-15, 0, 0}, goal);
  f.te.run(1.f);

  // Set by hand: it carries on from there.
  a->transform().setPosition({0, 0, 10});
  f.te.frames(1);
  EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 10}), 0.1f);
  f.te.run(1.f);
  EXPECT_LT(a->transform().position().z, 10.f);

  // Warped: onto the mesh point nearest the target.
  EXPECT_TRUE(a->warp({10, 2, -5}));
  EXPECT_NEAR(flatDistance(a->transform().position(), {10, 0, -5}), 0.f, 1e-3f);
  EXPECT_NEAR(a->transform().position().y, 0.f, 0.02f);
  EXPECT_FALSE(a->warp({300, 0, 0}));
  EXPECT_NEAR(flatDistance(a->transform().position(), {10, 0, -5}), 0.f, 1e-3f);

  ASSERT_TRUE(f.runUntil([&] { return atRest(a) && flatDistance(a->transform().position(), goal) < 0.1f; }, 10.f));
}

TEST_F(NavAgentTest, ADestinationOffTheMeshIsRefusedAndTheOldOneKept) {
  const glm::vec3 goal{10, 0, 0};
  NavAgent* a = walker({-10, 0, 0}, goal);
  EXPECT_FALSE(a->setDestination({0, 0, 200}));
  EXPECT_NEAR(a->destination().x, goal.x, 1e-3f);
  // Just beside the ground: the nearest point of the mesh.
  EXPECT_TRUE(a->setDestination({21, 0, 0}));
  EXPECT_NEAR(a->destination().x, 19.5f, 0.3f);
}

TEST(NavReach, ADestinationThatCannotBeReachedEndsAtTheNearestPointThatCan) {
  Field f;
  f.ground(20.f, 20.f);
  // An island 4 units beyond the right edge.
  SceneObject* island = f.ground(10.f, 10.f);
  island->transform.setLocalPosition({17.f, island->transform.localPosition().y, island->transform.localPosition().z});
  ASSERT_TRUE(f.nav.build());
  NavAgent* a = f.agent({-5, 0, 0});
  ASSERT_TRUE(a->setDestination({17, 0, 0}));
  ASSERT_TRUE(f.runUntil([&] { return a->velocity() == glm::vec3(0.f) && a->hasPath(); }, 10.f));
  // At the edge of its own ground, less the agent radius.
  EXPECT_NEAR(a->transform().position().x, 9.5f, 0.3f);
  EXPECT_NEAR(a->transform().position().z, 0.f, 0.3f);
  // And it stays there rather than trying again and again.
  const glm::vec3 rest = a->transform().position();
  for (int i = 0; i < 30; ++i) {
    f.te.frames(1);
    EXPECT_FALSE(a->pathPending());
  }
  EXPECT_EQ(a->transform().position(), rest);
}

TEST_F(NavAgentTest, TurnsToFaceWhereItWalksWhenAsked) {
  for (const bool turn : {true, false}) {
    NavAgent* a = f.agent({0, 0, turn ? -5.f : 5.f});
    a->updateRotation = turn;
    ASSERT_TRUE(a->setDestination(a->transform().position() + glm::vec3(10, 0, 0)));
    f.te.run(1.5f);
    const glm::vec3 forward = a->transform().forward();
    if (turn) {
      EXPECT_GT(forward.x, 0.99f) << "faces +X";
    } else {
      EXPECT_EQ(forward, glm::vec3(0, 0, 1));
    }
    EXPECT_NEAR(forward.y, 0.f, 1e-5f);
  }
}

TEST_F(NavAgentTest, AnAgentThatCannotMoveHasNotArrived) {
  NavAgent* a = f.agent({-5, 0, 0});
  a->speed = 0.f;
  ASSERT_TRUE(a->setDestination({5, 0, 0}));
  f.te.run(1.f);
  EXPECT_EQ(a->transform().position().x, -5.f);
  EXPECT_NEAR(a->remainingDistance(), 10.f, 0.05f);
  // Given speed, it goes.
  a->speed = 3.5f;
  ASSERT_TRUE(f.runUntil([&] { return flatDistance(a->transform().position(), {5, 0, 0}) < 0.1f; }, 6.f));
}

TEST_F(NavAgentTest, TimeScaleZeroHaltsAgents) {
  NavAgent* a = walker({-10, 0, 0}, {10, 0, 0});
  f.te.run(1.f);
  Time::setTimeScale(0.f);
  const glm::vec3 p = a->transform().position();
  f.te.run(1.f);
  EXPECT_EQ(a->transform().position(), p);
  Time::setTimeScale(1.f);
  f.te.run(0.5f);
  EXPECT_GT(a->transform().position().x, p.x);
}

/// How far beyond its stopping distance an agent may stand once arrived: the arrival
/// tolerance, the braking overshoot and a nudge by a neighbour short of walking back.
constexpr float kArriveSlack = 0.35f;

TEST(NavCrowd, HundredsOfAgentsCrossingEachOtherAllArrive) {
  Field f;
  f.ground(120.f, 60.f);
  ASSERT_TRUE(f.nav.build());
  // Two blocks of 150 march 50 units through each other, each keeping its formation.
  std::vector<std::pair<NavAgent*, glm::vec3>> agents;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 150; ++i) {
      const float toward = side == 0 ? 1.f : -1.f;
      const glm::vec3 at(-toward * (25.f + float(i / 15) * 2.5f), 0.f, -17.5f + float(i % 15) * 2.5f);
      NavAgent* a = f.agent(at);
      a->stoppingDistance = 0.3f;
      agents.emplace_back(a, at + glm::vec3(toward * 50.f, 0.f, 0.f));
    }
  ASSERT_EQ(f.nav.agentCount(), 300);
  for (auto& [a, goal] : agents) ASSERT_TRUE(a->setDestination(goal));

  // 50 units at 3.5 a second is 14 s; the crossing may cost some more, not three times that.
  auto lost = [&] {
    return std::count_if(agents.begin(), agents.end(), [](const auto& entry) {
      const auto& [a, goal] = entry;
      return flatDistance(a->transform().position(), goal) > a->stoppingDistance + kArriveSlack;
    });
  };
  EXPECT_TRUE(f.runUntil([&] { return lost() == 0; }, 40.f)) << lost() << " of 300 short of their places";
  // And they stand there.
  f.te.run(1.f);
  EXPECT_EQ(lost(), 0);
  for (auto& [a, goal] : agents) EXPECT_EQ(a->velocity(), glm::vec3(0.f));
}

}  // namespace
}  // namespace cb
