// The navigation mesh: built from the "Battle ground" objects, obstacles carved
// out of it, rebuilt when the world changes, and built when a scene loads.

#include <gtest/gtest.h>

#include "nav/NavTestSupport.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodec.h"

namespace cb {
namespace {

using test::Field;

TEST(NavMesh, CoversTheTopOfTheGroundLessTheAgentRadius) {
  Field f;
  f.ground(40.f, 20.f, 0.f);
  ASSERT_TRUE(f.nav.build());
  EXPECT_GT(f.nav.polygonCount(), 0);

  struct Case {
    glm::vec3 point;
    bool onMesh;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},
      {{19, 0, 9}, true},        // a radius (0.5) and more inside the corner
      {{19.8f, 0, 0}, false},    // within a radius of the edge
      {{25, 0, 0}, false},       // beside the ground
      {{0, -1, 0}, false},       // under it
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.nav.isOnMesh(c.point), c.onMesh) << c.point.x << ", " << c.point.y << ", " << c.point.z;

  // Agents stand on the surface itself, not a voxel above it.
  const auto p = f.nav.nearestPoint({3, 2, 4});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 0.f, 0.02f);
  EXPECT_NEAR(p->x, 3.f, 1e-3f);
}

TEST(NavMesh, UsesTheBoxColliderOfTheGroundInItsTransform) {
  Field f;
  // A collider box 10 x 10 shifted 20 to the right, on an object turned a quarter and raised 2.
  SceneObject* g = f.te.scene().createObject("Ground");
  g->setTag("Battle ground");
  g->transform.setLocalPosition({0, 2, 0});
  g->transform.setEulerAngles({0, 90, 0});
  auto* box = g->add<BoxCollider>();
  box->center = {20, -0.5f, 0};
  box->size = {10, 1, 10};
  ASSERT_TRUE(f.nav.build());

  // Local +X turned by yaw 90 points to world -Z.
  EXPECT_TRUE(f.nav.isOnMesh({0, 2, -20}));
  EXPECT_FALSE(f.nav.isOnMesh({20, 2, 0}));
  EXPECT_FALSE(f.nav.isOnMesh({0, 2, 0}));
  const auto p = f.nav.nearestPoint({1, 5, -21});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 2.f, 0.02f);
}

TEST(NavMesh, ObjectsNotTaggedAsGroundAreNotWalkable) {
  Field f;
  SceneObject* g = f.ground();
  g->setTag("Untagged");
  test::NavLog log;
  EXPECT_FALSE(f.nav.build());
  EXPECT_FALSE(f.nav.hasMesh());
  EXPECT_FALSE(f.nav.isOnMesh({0, 0, 0}));
}

class NavObstacle : public ::testing::Test {
 protected:
  void SetUp() override {
    f.ground();
    // A wall 4 wide and 12 long across the straight line from (-10, 0, 0) to (10, 0, 0).
    wall = f.obstacle({0, 1, 0}, {4, 2, 12});
  }
  Field f;
  NavMeshObstacle* wall = nullptr;
};

TEST_F(NavObstacle, IsCarvedOutOfTheMesh) {
  ASSERT_TRUE(f.nav.build());
  EXPECT_FALSE(f.nav.isOnMesh({0, 0, 0}));
  EXPECT_FALSE(f.nav.isOnMesh({2.2f, 0, 0}));  // within an agent radius of its side
  EXPECT_TRUE(f.nav.isOnMesh({3, 0, 0}));
  EXPECT_TRUE(f.nav.isOnMesh({0, 0, 7}));
}

TEST_F(NavObstacle, PathsGoAroundIt) {
  const NavPath path = f.nav.findPath({-10, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(path.complete);
  ASSERT_GE(path.corners.size(), 3u);
  // Around an end of the wall: at least the detour past z = +-6.5.
  EXPECT_GT(path.length(), 2.f * std::hypot(10.f, 6.5f) - 0.5f);
  for (const glm::vec3& c : path.corners) EXPECT_FALSE(std::abs(c.x) < 2.4f && std::abs(c.z) < 6.4f) << c.x << ", " << c.z;
}

TEST_F(NavObstacle, AgentsWalkAroundIt) {
  NavAgent* a = f.agent({-10, 0, 0});
  ASSERT_TRUE(f.nav.build());
  ASSERT_TRUE(a->setDestination({10, 0, 0}));
  // Its body (radius 0.5) may graze the wall where the mesh outline cuts a corner, no more.
  float clearance = 100.f;
  const bool arrived = f.runUntil(
      [&] {
        const glm::vec3 p = a->transform().position();
        const glm::vec2 out = glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(2.f, 6.f), glm::vec2(0.f));
        clearance = std::min(clearance, glm::length(out));
        return test::flatDistance(p, {10, 0, 0}) < 0.2f;
      },
      20.f);
  EXPECT_TRUE(arrived);
  EXPECT_GT(clearance, 0.3f);
}

TEST_F(NavObstacle, ADestinationInTheMiddleOfABigOneLeadsToItsEdge) {
  // A castle 10 x 10: its middle is 5.5 from the mesh around it.
  f.obstacle({10, 2, 10}, {10, 4, 10});
  NavAgent* a = f.agent({10, 0, -8});
  ASSERT_TRUE(f.nav.build());
  ASSERT_TRUE(a->setDestination({10, 0, 10}));
  ASSERT_TRUE(f.runUntil([&] { return a->velocity() == glm::vec3(0.f) && a->hasPath(); }, 10.f));
  // At the middle of a side (the nearest points), a radius off the castle.
  EXPECT_NEAR(test::flatDistance(a->transform().position(), {10, 0, 10}), 5.5f, 0.2f);
}

TEST_F(NavObstacle, RemovingItReopensTheMesh) {
  ASSERT_TRUE(f.nav.build());
  ASSERT_FALSE(f.nav.isOnMesh({0, 0, 0}));
  f.te.scene().destroy(&wall->object());
  f.te.frames(1);
  EXPECT_TRUE(f.nav.isOnMesh({0, 0, 0}));

  // And one that appears later is carved at once.
  f.obstacle({5, 1, 5}, {2, 2, 2});
  EXPECT_FALSE(f.nav.isOnMesh({5, 0, 5}));
}

TEST(NavScene, LoadingASceneBuildsItsMeshAndReplacesTheOldOne) {
  Field f;
  const std::string first = R"({"objects": [
    {"name": "Ground", "tag": "Battle ground", "transform": {"position": [0, -0.5, 0], "scale": [30, 1, 30]}},
    {"name": "Unit", "transform": {"position": [2, 1, 3]}, "components": [{"type": "NavAgent", "speed": 5}]}
  ]})";
  f.te.load(first);
  EXPECT_TRUE(f.nav.hasMesh());
  auto* unit = f.te.scene().find("Unit")->get<NavAgent>();
  ASSERT_TRUE(unit->isOnNavMesh());
  EXPECT_NEAR(unit->transform().position().y, 0.f, 0.02f);
  EXPECT_EQ(unit->speed, 5.f);

  // The second scene's ground is a plateau at y = 5 farther away; its unit stands on that, not on
  // the first scene's ground.
  const std::string second = R"({"objects": [
    {"name": "Unit", "transform": {"position": [52, 5, 0]}, "components": [{"type": "NavAgent"}]},
    {"name": "Plateau", "tag": "Battle ground", "transform": {"position": [50, 4.5, 0], "scale": [20, 1, 20]}}
  ]})";
  f.te.load(second);
  EXPECT_FALSE(f.nav.isOnMesh({0, 0, 0}));
  unit = f.te.scene().find("Unit")->get<NavAgent>();
  ASSERT_TRUE(unit->isOnNavMesh());
  EXPECT_NEAR(unit->transform().position().y, 5.f, 0.02f);
  EXPECT_NEAR(unit->transform().position().x, 52.f, 1e-3f);
}

TEST(NavScene, TheSceneSetsTheCrowdCapacity) {
  Field f;
  test::NavLog log;
  f.te.load(R"({"objects": [
    {"name": "Navigation", "components": [{"type": "NavMeshSettings", "maxAgents": 2}]},
    {"name": "Ground", "tag": "Battle ground", "transform": {"position": [0, -0.5, 0], "scale": [30, 1, 30]}},
    {"name": "A", "transform": {"position": [0, 0, 0]}, "components": [{"type": "NavAgent"}]},
    {"name": "B", "transform": {"position": [2, 0, 0]}, "components": [{"type": "NavAgent"}]},
    {"name": "C", "transform": {"position": [4, 0, 0]}, "components": [{"type": "NavAgent"}]}
  ]})");
  EXPECT_EQ(f.nav.settings().maxAgents, 2);
  EXPECT_EQ(f.nav.agentCount(), 2);
  EXPECT_NE(log.text().find("the crowd is full (2 agents)"), std::string::npos) << log.text();

  // Room again once one leaves.
  f.te.scene().find("A")->setActive(false);
  f.te.run(0.1f);
  EXPECT_EQ(f.nav.agentCount(), 2);
  EXPECT_TRUE(f.te.scene().find("C")->get<NavAgent>()->isOnNavMesh());
}

TEST(NavScene, OutOfRangeSettingsAreRejectedWithTheirPlace) {
  struct Case {
    std::string component;
    std::string field;
  };
  const Case cases[] = {
      {R"({"type": "NavAgent", "speed": -1})", "speed"},
      {R"({"type": "NavAgent", "stoppingDistance": -0.5})", "stoppingDistance"},
      {R"({"type": "NavMeshSettings", "maxAgents": 0})", "maxAgents"},
      {R"({"type": "NavMeshSettings", "agentMaxSlope": 95})", "agentMaxSlope"},
  };
  for (const Case& c : cases) {
    Field f;
    const std::string scene = R"({"objects": [{"name": "X", "components": [)" + c.component + "]}]}";
    try {
      f.te.load(scene);
      ADD_FAILURE() << "accepted " << c.component;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/" + c.field), std::string::npos) << e.what();
    }
  }
}

TEST(NavScene, AnUnknownAvoidanceQualityIsReportedAndLow) {
  Field f;
  test::NavLog log;
  f.te.load(R"({"objects": [{"name": "Unit", "components": [{"type": "NavAgent", "avoidance": 7}]}]})");
  EXPECT_EQ(f.te.scene().find("Unit")->get<NavAgent>()->avoidance, NavAvoidance::Low);
  EXPECT_NE(log.text().find("NavAgent on '/Unit': avoidance 7 is not one of 0 (none) to 4 (high)"), std::string::npos)
      << log.text();
}

TEST(NavSettingsCheck, CodeSettingsOutOfRangeKeepThePreviousOnes) {
  Field f;
  test::NavLog log;
  NavSettings s;
  s.cellSize = 0;
  EXPECT_FALSE(f.nav.setSettings(s));
  EXPECT_NE(log.text().find("cellSize 0 must be > 0"), std::string::npos) << log.text();
  EXPECT_EQ(f.nav.settings().cellSize, NavSettings{}.cellSize);
}

}  // namespace
}  // namespace cb
