// Trigger contacts: once per contact start, on every component of both objects,
// under the pair rule, and not for colliders that left the world.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"
#include "platform/physics/Physics.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Moves a ball against a box one physics step at a time and counts onTriggerEnter calls through a
// logging component on each object. TriggerScene builds the pair for a chosen mix of trigger flags
// and body kinds, and its moveTo places the ball and then runs one frame, so a check sees the
// result of that step. The logs are not cleared within a test, so expected counts are running
// totals. The last test instead lets an arrow fall and destroy its own object from inside the
// callback.
constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// Keeps the names in call order, so the size of the list is the number of enters, and a name stays
// readable after its object is gone.
struct TriggerLog : Component {
  std::vector<std::string> others;
  void onTriggerEnter(Collider& other) override { others.push_back(other.object().name); }
};

/// Removes its object when it touches the battle ground, as an arrow does.
struct RemoveOnGround : Component {
  void onTriggerEnter(Collider& other) override {
    if (other.object().hasTag("Battle ground")) object().scene().destroy(&object());
  }
};

enum class Body { None, Kinematic, Dynamic };

// A static box "Gate" at the origin and a ball "Rider" placed by its transform.
struct TriggerScene {
  // A scene has its own engine, so every table case starts with empty logs; the raw pointers below
  // are useful only while it lives.
  test::TestEngine te;
  SceneObject* gate;
  SceneObject* rider;
  TriggerLog* gateLog;
  TriggerLog* riderLog;

  TriggerScene(bool gateTrigger, bool riderTrigger, Body body) {
    gate = test::boxAt(te.scene(), "Gate", {0, 0, 0}, {2, 2, 2}, gateTrigger);
    rider = te.scene().createObject("Rider");
    rider->transform.setLocalPosition({-5, 0, 0});
    riderLog = rider->add<TriggerLog>();
    // Body::None adds no Rigidbody, and moveTo then skips the velocity.
    if (body != Body::None) test::addBody(rider, 1.f, false)->isKinematic = body == Body::Kinematic;
    auto* ball = rider->add<SphereCollider>();
    ball->radius = 0.5f;
    ball->isTrigger = riderTrigger;
    gateLog = gate->add<TriggerLog>();
  }
  void moveTo(float x) {
    rider->transform.setLocalPosition({x, 0, 0});
    // Clears speed left from the previous step, so a simulated rider starts this one at rest.
    if (auto* b = rider->get<Rigidbody>()) b->setVelocity(glm::vec3(0.f));
    te.frames(1, kStep);
  }
};

TEST(Trigger, FiresOncePerContactStartOnBothObjects) {
  TriggerScene s(true, false, Body::Kinematic);
  // Rider x after each step, and the enters counted on each side by then.
  const std::vector<std::pair<float, std::size_t>> path{
      {-5.f, 0}, {-1.f, 1}, {0.f, 1}, {0.5f, 1}, {5.f, 1}, {0.f, 2}, {0.2f, 2}, {-5.f, 2}};
  // The count rises only from apart to touching: -1, 0 and 0.5 are one contact, 5 ends it, and the
  // return to 0 starts the second.
  for (const auto& [x, enters] : path) {
    s.moveTo(x);
    SCOPED_TRACE("rider at x = " + std::to_string(x));
    EXPECT_EQ(s.gateLog->others.size(), enters);
    EXPECT_EQ(s.riderLog->others.size(), enters);
  }
  EXPECT_EQ(s.gateLog->others.front(), "Rider");
  EXPECT_EQ(s.riderLog->others.front(), "Gate");
}

TEST(Trigger, ReportsOnlyPairsWithATriggerAndARigidBody) {
  struct Case {
    const char* what;
    bool gateTrigger, riderTrigger;
    Body body;
    bool fires;
  };
  const std::vector<Case> cases{
      {"static trigger, kinematic rider", true, false, Body::Kinematic, true},
      {"static trigger, simulated rider", true, false, Body::Dynamic, true},
      {"static box, kinematic trigger rider", false, true, Body::Kinematic, true},
      {"static box, simulated trigger rider", false, true, Body::Dynamic, true},
      {"two triggers, kinematic rider", true, true, Body::Kinematic, true},
      {"static trigger, static rider", true, false, Body::None, false},
      {"two static triggers", true, true, Body::None, false},
      {"no trigger, kinematic rider", false, false, Body::Kinematic, false},
      {"no trigger, simulated rider", false, false, Body::Dynamic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerScene s(c.gateTrigger, c.riderTrigger, c.body);
    s.moveTo(-5.f);
    s.moveTo(0.f);
    // A second step in the same place: a held contact must stay at one enter, and a pair that does
    // not fire must stay at none.
    s.moveTo(0.f);
    EXPECT_EQ(s.gateLog->others.size(), c.fires ? 1u : 0u);
    EXPECT_EQ(s.riderLog->others.size(), c.fires ? 1u : 0u);
  }
}

// The first body that responds to contacts has the world remake its kinematic bodies as bodies
// that can push it; a contact a kinematic body is in goes on through that, and ends and starts
// again as before.
TEST(Trigger, ContactGoesOnWhenTheWorldRemakesItsKinematicBodies) {
  TriggerScene s(true, false, Body::Kinematic);
  s.moveTo(0.f);
  ASSERT_EQ(s.gateLog->others.size(), 1u);
  test::addBody(test::boxAt(s.te.scene(), "Crate", {30, 0, 0}, {1, 1, 1}), 1.f, false);
  s.moveTo(0.1f);
  s.moveTo(0.f);
  EXPECT_EQ(s.gateLog->others.size(), 1u) << "the same contact";
  EXPECT_EQ(s.riderLog->others.size(), 1u);
  s.moveTo(5.f);
  s.moveTo(0.f);
  EXPECT_EQ(s.gateLog->others.size(), 2u) << "out and in again: a new contact";
  EXPECT_EQ(s.riderLog->others.size(), 2u);
}

TEST(Trigger, ColliderThatLeftTheWorldStartsAFreshContactWhenBack) {
  TriggerScene s(true, false, Body::Kinematic);
  s.moveTo(0.f);
  ASSERT_EQ(s.gateLog->others.size(), 1u);

  auto* gateBox = s.gate->get<Collider>();
  gateBox->setEnabled(false);
  s.moveTo(0.1f);
  s.moveTo(-0.1f);
  EXPECT_EQ(s.gateLog->others.size(), 1u) << "a disabled collider meets nothing";
  gateBox->setEnabled(true);
  s.moveTo(0.f);
  EXPECT_EQ(s.gateLog->others.size(), 2u) << "enabled again while overlapping: a new contact";
  // No step runs while the collider is off, so the toggle itself has to end the old contact for
  // the count to go from 2 to 3.
  gateBox->setEnabled(false);
  gateBox->setEnabled(true);
  s.moveTo(0.f);
  EXPECT_EQ(s.gateLog->others.size(), 3u) << "even with no physics step in between";

  s.rider->setActive(false);
  s.moveTo(0.1f);
  s.rider->setActive(true);
  s.moveTo(0.f);
  EXPECT_EQ(s.gateLog->others.size(), 4u) << "the same for an object deactivated and activated";
  EXPECT_EQ(s.riderLog->others.size(), 4u);
}

TEST(Trigger, FallingArrowRemovesItselfOnTheGround) {
  test::TestEngine te;
  SceneObject* ground = test::groundAt(te.scene());
  auto* groundLog = ground->add<TriggerLog>();
  SceneObject* arrow = test::sphereAt(te.scene(), "Arrow", {0, 3, 0}, 0.1f, true);
  test::addBody(arrow, 0.1f);
  arrow->add<RemoveOnGround>();
  auto* arrowLog = arrow->add<TriggerLog>();
  Ref<SceneObject> handle(arrow);

  float lowest = 3.f;
  // The handle is tested before the body runs, so the arrow pointer is not read after its object
  // is destroyed; 120 frames bound the wait.
  for (int i = 0; i < 120 && handle; ++i) {
    lowest = std::min(lowest, arrow->transform.position().y);
    te.frames(1);
  }
  EXPECT_FALSE(handle) << "the arrow never met the ground";
  EXPECT_EQ(groundLog->others, std::vector<std::string>{"Arrow"});
  EXPECT_GT(lowest, -0.5f) << "it flew through the ground before the contact";
  (void)arrowLog;
  te.frames(30);  // freed; nothing of it is left to meet
  EXPECT_EQ(groundLog->others.size(), 1u);
}

}  // namespace
}  // namespace cb
