// Ray casts: the nearest hit among several shapes, misses, colliders that leave
// the world, triggers, colliders following their transforms, and scene files.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"
#include "platform/physics/Physics.h"
#include "platform/core/Workers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodec.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

using test::Near;

// Along +Z at height 1 over the ground: a crate (faces at z 4.5 and 5.5), a
// ball (front at z 9) and an upright pillar (front at z 14.5).
struct RaycastTest : ::testing::Test {
  // Declared before the object pointers because members are built in this order and each of them
  // is created in te's scene.
  test::TestEngine te;
  SceneObject* ground = test::groundAt(te.scene());
  SceneObject* crate = test::boxAt(te.scene(), "Crate", {0, 1, 5}, {1, 1, 1});
  SceneObject* ball = test::sphereAt(te.scene(), "Ball", {0, 1, 10}, 1.f);
  // Centred at height 1 with a full height of 4, the pillar spans y -1 to 3, so its foot is sunk
  // below the ground's top at 0 and a ray from above meets it at y = 3.
  SceneObject* pillar = test::capsuleAt(te.scene(), "Pillar", {0, 1, 15}, 0.5f, 4.f);

  // Turns the nearest hit into a name so that tests compare plain strings. The hit is read after
  // raycast has returned true, and a miss gives "(none)", which no object here is called.
  std::string firstHit(const Ray& ray, QueryTriggers triggers = QueryTriggers::Ignore) {
    RayHit hit;
    return Physics::raycast(ray, Physics::kInfinity, hit, triggers) ? hit.object->name : "(none)";
  }
};

const Ray kDownTheRow{{0, 1, 0}, {0, 0, 1}};

TEST_F(RaycastTest, ReportsTheNearestHitOrNone) {
  struct Case {
    const char* what;
    Ray ray;
    float maxDistance;
    // No name means a miss is expected; point and normal then keep their zero defaults and are not
    // compared.
    std::optional<std::string> object;
    glm::vec3 point{0.f}, normal{0.f};
  };
  // Down and forward in equal parts: from (0, 10, -10) the ray drops 10 while it advances 10, and
  // so lands on the origin.
  const glm::vec3 slant = glm::normalize(glm::vec3(0, -1, 1));
  // The limits 4 and 4.6 lie on either side of the crate's face, 4.5 away. Rays that start inside
  // a shape are expected to skip that shape and report the next one, and a zero direction is a
  // miss, not an error.
  const std::vector<Case> cases{
      {"the nearest of three in a row", kDownTheRow, Physics::kInfinity, "Crate", {0, 1, 4.5f}, {0, 0, -1}},
      {"a ray too short for the nearest", kDownTheRow, 4.f, std::nullopt},
      {"a ray just long enough", kDownTheRow, 4.6f, "Crate", {0, 1, 4.5f}, {0, 0, -1}},
      {"a sphere", {{0, 1, 7}, {0, 0, 1}}, Physics::kInfinity, "Ball", {0, 1, 9}, {0, 0, -1}},
      {"a capsule from the side", {{5, 1, 15}, {-1, 0, 0}}, Physics::kInfinity, "Pillar", {0.5f, 1, 15}, {1, 0, 0}},
      {"a capsule's rounded top", {{0, 10, 15}, {0, -1, 0}}, Physics::kInfinity, "Pillar", {0, 3, 15}, {0, 1, 0}},
      {"the ground from above", {{3, 10, -3}, {0, -1, 0}}, Physics::kInfinity, "Ground", {3, 0, -3}, {0, 1, 0}},
      {"the ground on a slant", {{0, 10, -10}, slant}, Physics::kInfinity, "Ground", {0, 0, 0}, {0, 1, 0}},
      {"a direction that is not unit length", {{0, 1, 0}, {0, 0, 7}}, Physics::kInfinity, "Crate", {0, 1, 4.5f},
       {0, 0, -1}},
      {"out of the crate it starts in", {{0, 1, 5}, {0, 0, 1}}, Physics::kInfinity, "Ball", {0, 1, 9}, {0, 0, -1}},
      {"out of the ball it starts in", {{0, 1, 10}, {0, 0, 1}}, Physics::kInfinity, "Pillar", {0, 1, 14.5f},
       {0, 0, -1}},
      {"up into the sky", {{0, 1, 0}, {0, 1, 0}}, Physics::kInfinity, std::nullopt},
      {"away from everything", {{0, 1, -1}, {0, 0, -1}}, 1000.f, std::nullopt},
      {"a zero direction", {{0, 1, 0}, {0, 0, 0}}, Physics::kInfinity, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayHit hit;
    const bool any = Physics::raycast(c.ray, c.maxDistance, hit);
    // Fatal on a mismatch, since the checks below dereference the hit and the expected name, which
    // exist just when both sides agree on a hit.
    ASSERT_EQ(any, c.object.has_value());
    if (!any) continue;
    EXPECT_EQ(hit.object->name, *c.object);
    EXPECT_EQ(hit.collider.get(), hit.object->get<Collider>());
    EXPECT_THAT(hit.point, Near(c.point, 2e-3f));
    EXPECT_THAT(hit.normal, Near(c.normal, 2e-3f));
    // The distance is in world units along the ray, whatever the direction's length: for {0, 0, 7}
    // it must be 4.5, not 4.5 / 7.
    EXPECT_NEAR(hit.distance, glm::length(c.point - c.ray.origin), 2e-3f);
  }
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst) {
  // Looks back along the row from z = 30, so the order is the reverse of kDownTheRow's. The ray
  // runs level at height 1 and does not meet the ground.
  const auto hits = Physics::raycastAll({{0, 1, 30}, {0, 0, -1}});
  std::vector<std::string> names;
  for (const auto& h : hits) names.push_back(h.object->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Pillar", "Ball", "Crate"}));
  // Stops the test before hits[2] is read from a shorter list.
  ASSERT_EQ(hits.size(), 3u);
  // The crate is entered by its far face at z = 5.5, and 30 - 5.5 = 24.5.
  EXPECT_NEAR(hits[2].distance, 24.5f, 2e-3f);
}

TEST_F(RaycastTest, ColliderThatLeavesTheWorldIsNotHit) {
  struct Case {
    const char* what;
    // Plain function pointers, so the lambdas capture nothing; whatever back needs, such as the
    // parent made by leave, it finds through the object itself.
    void (*leave)(SceneObject&, Scene&);
    void (*back)(SceneObject&);  // null: gone for good
  };
  const std::vector<Case> cases{
      {"collider disabled", [](SceneObject& o, Scene&) { o.get<Collider>()->setEnabled(false); },
       [](SceneObject& o) { o.get<Collider>()->setEnabled(true); }},
      {"object deactivated", [](SceneObject& o, Scene&) { o.setActive(false); },
       [](SceneObject& o) { o.setActive(true); }},
      {"parent deactivated",
       [](SceneObject& o, Scene& s) {
         SceneObject* parent = s.createObject("Parent");
         o.setParent(parent);
         parent->setActive(false);
       },
       [](SceneObject& o) { o.parent()->setActive(true); }},
      {"object destroyed", [](SceneObject& o, Scene& s) { s.destroy(&o); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that one way of leaving cannot affect the next. The fixture's
    // engine is still alive with a crate at the same place, so expecting "Ball" below also relies
    // on the static Physics calls reaching this newer engine.
    test::TestEngine fresh;
    test::boxAt(fresh.scene(), "Crate", {0, 1, 5}, {1, 1, 1});
    test::sphereAt(fresh.scene(), "Ball", {0, 1, 10}, 1.f);
    SceneObject* target = fresh.scene().find("Crate");
    ASSERT_EQ(firstHit(kDownTheRow), "Crate");
    c.leave(*target, fresh.scene());
    // No frame runs between leave and this ray: leaving must take effect immediately, unlike a
    // moved transform, which waits for a frame or a sync.
    EXPECT_EQ(firstHit(kDownTheRow), "Ball") << "at once, in the same frame";
    fresh.frames(2);
    EXPECT_EQ(firstHit(kDownTheRow), "Ball");
    if (c.back) {
      c.back(*target);
      // Coming back is immediate as well; no frame has run since back was called.
      EXPECT_EQ(firstHit(kDownTheRow), "Crate");
    } else {
      // The ball is the one collider left in this scene, which was built without ground or pillar.
      EXPECT_EQ(fresh.engine.system<PhysicsWorld>().colliderCount(), 1u) << "the freed object left the world";
    }
  }
}

TEST_F(RaycastTest, TriggersArePassedThroughUnlessAsked) {
  crate->get<Collider>()->isTrigger = true;
  // The changed flag is given a frame to reach the world before the rays are cast.
  te.frames(1);
  EXPECT_EQ(firstHit(kDownTheRow), "Ball");
  EXPECT_EQ(firstHit(kDownTheRow, QueryTriggers::Collide), "Crate");
}

TEST_F(RaycastTest, CollidersFollowTheirTransformsAndSizes) {
  ASSERT_EQ(firstHit(kDownTheRow), "Crate");
  // Moved out of the way: seen by the next frame's queries.
  crate->transform.setLocalPosition({0, 1, 20});
  te.frames(1);
  EXPECT_EQ(firstHit(kDownTheRow), "Ball");

  // Scaled up in front of the ball: the face comes nearer.
  crate->transform.setLocalPosition({0, 1, 5});
  crate->transform.setLocalScale({4, 4, 4});
  // Brings the new position and scale into the world without running a frame. The box is now 4
  // deep around z = 5, so its near face is at 5 - 2 = 3.
  Physics::syncTransforms();  // the same frame as the query above
  RayHit hit;
  ASSERT_TRUE(Physics::raycast(kDownTheRow, hit));
  EXPECT_EQ(hit.object.get(), crate);
  EXPECT_NEAR(hit.point.z, 3.f, 2e-3f);

  // A size field changed: the shape is rebuilt.
  crate->get<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  te.frames(1);
  ASSERT_TRUE(Physics::raycast(kDownTheRow, hit));
  // Size and scale multiply: 0.5 * 4 = 2 deep, so the face is at 5 - 1 = 4.
  EXPECT_NEAR(hit.point.z, 4.f, 2e-3f);

  // A pillar laid on its side along X: a ray down at x = 1.5 meets its top.
  pillar->transform.setEulerAngles({0, 0, 90});
  te.frames(1);
  // Lying down, the pillar's straight part is 4 - 2 * 0.5 = 3 long and ends at x = 1.5, where its
  // top is still the full radius above the axis: 1 + 0.5 = 1.5. Upright, it would reach no further
  // than x = 0.5 and the ray would miss it.
  ASSERT_TRUE(Physics::raycast({{1.5f, 10, 15}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.object.get(), pillar);
  EXPECT_NEAR(hit.point.y, 1.5f, 2e-3f);

  // A child collider follows its parent.
  SceneObject* cart = te.scene().createObject("Cart");
  ball->setParent(cart);
  cart->transform.setLocalPosition({0, 0, 30});
  te.frames(1);
  ASSERT_TRUE(Physics::raycast({{0, 1, 50}, {0, 0, -1}}, hit));
  EXPECT_EQ(hit.object.get(), ball);
  // The ball was at z = 10 when it joined the cart, the cart then moved by 30, and the ray comes
  // from behind: 10 + 30 + 1 = 41.
  EXPECT_NEAR(hit.point.z, 41.f, 2e-3f);
}

TEST_F(RaycastTest, ABodyThatChangesSizeLeavesOthersOfItsOldSizeAlone) {
  // A twin of the crate, off to the side: the same kind and size of shape.
  SceneObject* twin = test::boxAt(te.scene(), "Twin", {5, 1, 5}, {1, 1, 1});
  const Ray atTwin{{5, 1, 0}, {0, 0, 1}};
  // Gives the z of the face that was hit, or -1 on a miss or when another object is in the way. No
  // expected face lies near -1, so either failure shows up in EXPECT_NEAR.
  const auto faceAt = [&](const Ray& ray, SceneObject* expected) {
    RayHit hit;
    if (!Physics::raycast(ray, hit) || hit.object.get() != expected) return -1.f;
    return hit.point.z;
  };
  crate->transform.setLocalScale({4, 4, 4});
  te.frames(1);
  EXPECT_NEAR(faceAt(kDownTheRow, crate), 3.f, 2e-3f);
  // The twin's face must stay at 4.5: were a shape common to both resized in place, the twin would
  // grow along with the crate.
  EXPECT_NEAR(faceAt(atTwin, twin), 4.5f, 2e-3f);

  twin->get<BoxCollider>()->size = {2, 2, 2};
  te.frames(1);
  // Now the other way round: the twin's face moves to 5 - 1 = 4 while the crate keeps its scaled
  // one.
  EXPECT_NEAR(faceAt(atTwin, twin), 4.f, 2e-3f);
  EXPECT_NEAR(faceAt(kDownTheRow, crate), 3.f, 2e-3f);

  // Both back to the first size.
  crate->transform.setLocalScale({1, 1, 1});
  twin->get<BoxCollider>()->size = {1, 1, 1};
  te.frames(1);
  EXPECT_NEAR(faceAt(kDownTheRow, crate), 4.5f, 2e-3f);
  EXPECT_NEAR(faceAt(atTwin, twin), 4.5f, 2e-3f);

  // A body that grows step by step holds one shape at a time: the sizes it has left go.
  PhysicsWorld& world = te.engine.system<PhysicsWorld>();
  // Counted while crate and twin are both back at size 1, as the baseline for the growth below.
  const std::size_t before = world.shapeCount();
  for (int i = 1; i <= 20; ++i) {
    crate->transform.setLocalScale(glm::vec3(1.f + 0.1f * float(i)));
    // A frame for each scale from 1.1 to 3, so that the world really takes on all twenty sizes
    // instead of just the last.
    te.frames(1);
  }
  EXPECT_NEAR(faceAt(kDownTheRow, crate), 4.5f - 0.5f * 2.f, 2e-3f);
  EXPECT_EQ(world.shapeCount(), before + 1) << "the crate's twin keeps the first size, the crate one of its own";
  // And once the crate is gone, its shape goes with it.
  te.scene().destroy(crate);
  te.frames(1);
  // The baseline is reached again, not one less, because the twin still uses the first size.
  EXPECT_EQ(world.shapeCount(), before);
}

TEST_F(RaycastTest, WorldBoundsFollowTheTransform) {
  pillar->transform.setLocalScale({2, 1, 2});  // radius 1, straight part 2
  pillar->transform.setEulerAngles({90, 0, 0});  // lying along Z
  glm::vec3 lo, hi;
  // Asked for straight after the transform changed, with no frame or sync in between, so the
  // bounds must come from the current transform. Lying along Z, the pillar reaches 2 either way
  // from z = 15 and 1 around its axis.
  pillar->get<Collider>()->worldBounds(lo, hi);
  EXPECT_THAT(lo, Near(glm::vec3(-1, 0, 13), 1e-4f));
  EXPECT_THAT(hi, Near(glm::vec3(1, 2, 17), 1e-4f));
  crate->transform.setEulerAngles({0, 45, 0});
  crate->get<Collider>()->worldBounds(lo, hi);
  // Turned by 45 degrees, the unit box reaches half its diagonal along X, sqrt(0.5) or about
  // 0.707, while its height is unchanged.
  EXPECT_NEAR(hi.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(hi.y, 1.5f, 1e-4f);
}

TEST_F(RaycastTest, NegativeSizeIsReadAsItsAbsoluteValueOnceWarned) {
  test::PhysicsLog log;
  SceneObject* wall = te.scene().createObject("Wall");
  wall->transform.setLocalPosition({0, 1, 2});
  wall->add<BoxCollider>()->size = {4, -2, -1};
  RayHit hit;
  ASSERT_TRUE(Physics::raycast(kDownTheRow, hit));
  EXPECT_EQ(hit.object.get(), wall);
  // The depth of -1 counts as 1, so the near face is at 2 - 0.5 = 1.5, in front of the crate.
  EXPECT_NEAR(hit.point.z, 1.5f, 2e-3f);
  // Takes the collider out of the world and puts it back, which must not repeat the warning; the
  // exact comparison of the log below would show a second line.
  wall->setActive(false);
  wall->setActive(true);
  EXPECT_EQ(log.text(), "warning: BoxCollider on '/Wall': a negative size (4, -2, -1) is read as its absolute value; "
                        "make it positive\n");
}

// Thousands of colliders follow their transforms on the workers, and the broadphase hears of
// them in turn: whatever the threads, every ray sees after each step what it sees on one thread,
// through walks, stands, a jump far away, a growing unit, one turned trigger, one turned falling
// body, and units that die and come.
TEST(PhysicsSync, ThousandsOfMovingCollidersEndTheSameOnAnyNumberOfThreads) {
  constexpr int kUnits = 1200, kColumns = 40, kFrames = 30;
  // Plays the whole scenario on the given number of threads and returns every ray hit as text, in
  // order. Movement depends on the unit index and frame number alone, so two runs may differ only
  // through the threading.
  const auto run = [&](int threads) {
    workers::setThreads(threads);
    test::TestEngine te;
    test::groundAt(te.scene(), 100.f);
    std::vector<SceneObject*> units;
    // Puts unit i at its place in a grid of 40 columns and 30 rows, 2 apart. It is kinematic, so
    // its transform drives it. Used again later to refill slots of destroyed units.
    const auto recruit = [&](int i) {
      SceneObject* u = test::capsuleAt(te.scene(), std::to_string(i),
                                       {float(i % kColumns) * 2.f - 40.f, 1.f, float(i / kColumns) * 2.f - 30.f},
                                       0.4f, 1.8f);
      test::addBody(u, 1.f, false)->isKinematic = true;
      return u;
    };
    for (int i = 0; i < kUnits; ++i) units.push_back(recruit(i));
    std::vector<std::string> seen;
    for (int f = 0; f < kFrames; ++f) {
      for (int i = 0; i < kUnits; ++i) {
        // Slots of destroyed units are null and must be skipped before their transform is touched.
        if (!units[std::size_t(i)] || (i + f) % 5 == 0) continue;  // one in five stands
        Transform& t = units[std::size_t(i)]->transform;
        t.setLocalPosition(t.localPosition() + glm::vec3(0.3f * std::sin(float(i + f)), 0.f, 0.1f));
      }
      if (f == 8) {
        units[41]->get<CapsuleCollider>()->radius = 0.9f;
        units[42]->get<CapsuleCollider>()->isTrigger = true;
        units[43]->get<Rigidbody>()->isKinematic = false;
        units[44]->transform.setLocalPosition({90.f, 1.f, -28.f});
        for (int i = 100; i < 140; ++i) {
          te.scene().destroy(units[std::size_t(i)]);
          // Cleared together with the destroy, so that later frames do not follow a pointer to a
          // freed object.
          units[std::size_t(i)] = nullptr;
        }
      }
      if (f == 16)
        for (int i = 100; i < 120; ++i) units[std::size_t(i)] = recruit(i);
      te.frames(1, 0.02f);
      // One ray along every other row, 15 per frame, with triggers included so that the unit
      // turned into a trigger can still be listed.
      for (int row = 0; row < kUnits / kColumns; row += 2)
        for (const RayHit& h : Physics::raycastAll({{-60.f, 1.f, float(row) * 2.f - 29.5f}, {1.f, 0.f, 0.f}}, 200.f,
                                                   QueryTriggers::Collide))
          seen.push_back(h.object->name + " at " + std::to_string(h.distance));
    }
    workers::setThreads(0);
    return seen;
  };
  const std::vector<std::string> one = run(1);
  // Guards against a hollow success: two empty or nearly empty lists would also be equal. It asks
  // for more than 3000 hits over the 30 frames.
  ASSERT_GT(one.size(), std::size_t(kFrames * 100));
  EXPECT_EQ(run(4), one);
}

TEST(PhysicsSceneFile, LoadsCollidersAndBodiesAndChecksLimits) {
  test::TestEngine te;
  te.load(R"({"objects": [
    {"name": "Ground", "tag": "Battle ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"name": "Knight", "transform": {"position": [2, 0, 3]},
     "components": [{"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2}]},
    {"name": "Arrow", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "Rigidbody", "mass": 0.1, "drag": 0.5, "useGravity": true, "isKinematic": false},
                    {"type": "SphereCollider", "radius": 0.1, "isTrigger": true}]}
  ]})");
  auto* knight = te.scene().find("Knight")->get<CapsuleCollider>();
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(knight->center, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(knight->radius, 0.4f);
  auto* arrow = te.scene().find("Arrow");
  auto* body = arrow->get<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass, 0.1f);
  EXPECT_FLOAT_EQ(body->drag, 0.5f);
  EXPECT_TRUE(arrow->get<SphereCollider>()->isTrigger);
  // The collider finds the body on its own object, here listed ahead of it in the file.
  EXPECT_EQ(arrow->get<Collider>()->attachedRigidbody(), body);

  RayHit hit;
  // Comes down well away from knight and arrow, so it can meet just the ground, whose tag must
  // survive loading with its space.
  ASSERT_TRUE(Physics::raycast({{10, 20, 10}, {0, -1, 0}}, hit));
  EXPECT_TRUE(hit.object->hasTag("Battle ground"));
  ASSERT_TRUE(Physics::raycast({{2, 1, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object->name, "Knight");
  // The knight stands at z = 3 with radius 0.4, so its front is at 2.6; the center offset lifts
  // the capsule to the ray's height.
  EXPECT_NEAR(hit.point.z, 2.6f, 2e-3f);

  try {
    te.load(R"({"objects": [{"name": "Rock", "components": [{"type": "Rigidbody", "mass": -1}]}]})");
    // Reached only if the load did not throw.
    FAIL() << "a negative mass loaded";
  } catch (const SceneError& e) {
    // The message must lead to the bad value: the file name, then the path through object 0 and
    // component 0 to the field.
    EXPECT_NE(std::string(e.what()).find("test.json: /objects/0/components/0/mass"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace cb
