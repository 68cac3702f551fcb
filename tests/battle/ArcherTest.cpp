// Archers and arrows: the throw toward a unit or a castle, the shot rate, and
// where arrows vanish.

#include <cmath>

#include <gtest/gtest.h>

#include "battle/Archer.h"
#include "battle/UnitTestSupport.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Clock.h"

namespace cb {
namespace {

using test::json;
using test::TestUnit;

/// A light arrow that flies straight (no gravity, no drag), so one physics step shows the throw.
Template arrowTemplate() {
  // With a mass of 1, the velocity gained in one 0.02 s step divided by 0.02 is the force itself.
  // The collider is a trigger, so the arrow reports overlaps without pushing or being pushed by
  // what it meets.
  return Template::fromJson("arrow.json", {{"name", "Arrow"},
                                           {"components",
                                            {{{"type", "Rigidbody"}, {"mass", 1}, {"useGravity", false}},
                                             {{"type", "SphereCollider"}, {"radius", 0.1}, {"isTrigger", true}},
                                             {{"type", "Arrow"}}}}});
}

/// An archer unit with its spawner inside its own shape, as the templates place it.
json archerUnit(glm::vec3 position, float yaw, float attackLength = 0.8f) {
  // Both distances lie beyond the 10 units at which the tests place their targets, so the archer
  // can attack from where it stands. The spawner reference is a scene path, so it must match the
  // unit's name and that of the child added below.
  json u = test::unit({.name = "Bow",
                       .position = position,
                       .character = {{"castleStoppingDistance", 12}, {"minAttackDistance", 15}},
                       .agent = nullptr,
                       .extra = {{{"type", "archer"}, {"arrowSpawner", "@/Bow/Spawner"}}},
                       .attackLength = attackLength});
  // Yaw is in degrees about the y axis: 0 faces +z and 90 faces +x.
  u["transform"]["rotation"] = {0, yaw, 0};
  u["children"].push_back({{"name", "Spawner"}, {"transform", {{"position", {0, 1.5, 0.5}}}}});
  return u;
}

class Archers : public test::BattleField {
 protected:
  // Call this first in a test, with an object named "Bow" in the list; bow is null until then. The
  // arrow template is set in code after the load, because the unit's json does not name one.
  void make(std::vector<json> objects) {
    load(objects);
    bow = obj("Bow")->get<archer>();
    bow->arrow = arrowTemplate();
  }
  archer* bow = nullptr;
};

struct ThrowCase {
  const char* what;
  bool castle;  // shoot at a castle instead of a unit
  float yaw;    // the archer's heading at the start
  // Given in world axes, so for a turned archer it is the local force rotated by the heading at
  // the moment of the throw.
  glm::vec3 worldForce;
  friend std::ostream& operator<<(std::ostream& os, const ThrowCase& c) { return os << c.what; }
};

class ArcherThrow : public Archers, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ArcherThrow, ThrowsWithAForceFromDistanceAndHeightInItsOwnAxes) {
  const ThrowCase c = GetParam();
  std::vector<json> objects{archerUnit({0, 0, 0}, c.yaw)};
  // The castle's offset is (0, 2, sqrt(96)), and 4 + 96 = 100 makes the distance exactly 10, the
  // same as for the unit. Only the height and the kind of target differ between the two.
  if (c.castle)  // 10 units away and 2 higher, straight ahead
    objects.push_back(test::castle("Keep", "Enemy Castle", {0, 2, std::sqrt(96.f)}, 500, 3));
  else  // 10 units away at the same height, off to the right: the archer turns to it
    objects.push_back(test::unit({.name = "Orc", .tag = "Enemy", .position = {10, 0, 0},
                                  .character = {{"lives", 1000}, {"damage", 0}}, .agent = nullptr}));
  make(objects);
  Manager::canStart = true;
  const double fightStart = Time::time();
  // The fight starts with no arrow, so the first one to appear marks the release. The 3 s limit
  // leaves room for more than three 0.8 s cycles.
  ASSERT_TRUE(runUntil([&] { return bool(bow->newArrow); }, 3.f)) << "no arrow at the end of an attack cycle";
  EXPECT_GE(Time::time() - fightStart, 0.95 * 0.8 - 0.02) << "released at the end of the 0.8 s attack cycle";
  EXPECT_FALSE(bow->addArrowForce) << "thrown in the frame of its release";
  // The shooting force equals the distance to the target, 10 in each case.
  EXPECT_NEAR(bow->shootingForce, 10.f, 1e-4f);
  auto* body = bow->newArrow->get<Rigidbody>();
  // The throw happens in a frame, but the velocity changes only when physics next steps, so the
  // test waits up to 0.1 s for it.
  ASSERT_TRUE(runUntil([&] { return body->velocity() != glm::vec3(0.f); }, 0.1f));
  // A force acts for one physics step: dv = F / m * 0.02 s.
  const glm::vec3 force = body->velocity() / 0.02f;
  // A local (0, 50, 300) from an archer that has turned to +x arrives as world (300, 50, 0), a
  // velocity of 6 along x after one step. The third case shows that a castle does not turn the
  // archer: it lies toward +z, yet the throw goes along +x.
  EXPECT_LT(glm::length(force - c.worldForce), 0.05f)
      << "force " << force.x << ", " << force.y << ", " << force.z;
  // The arrow belongs to no parent, so it does not move along with the archer or its spawner.
  EXPECT_EQ(bow->newArrow->parent(), nullptr);
}

// Tests are named by index because the descriptions hold spaces and punctuation, which GoogleTest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Targets, ArcherThrow,
    ::testing::Values(ThrowCase{"unit 10 away, same height: (0, 50, 300)", false, 0, {300, 50, 0}},
                      ThrowCase{"castle 10 away, 2 higher: (0, 140, 200)", true, 0, {0, 140, 200}},
                      ThrowCase{"the same castle throw from an archer facing +x", true, 90, {200, 140, 0}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Archers, ShootAtMostOncePerHalfSecondWhateverTheAttackCycle) {
  // A 0.35 s cycle comes round faster than the 0.5 s block between shots.
  make({archerUnit({0, 0, 0}, 90, 0.35f),
        test::unit({.name = "Orc", .tag = "Enemy", .position = {10, 0, 0},
                    .character = {{"lives", 1000}, {"damage", 0}}, .agent = nullptr})});
  Manager::canStart = true;
  std::vector<double> releases;
  SceneObject* last = nullptr;
  // Four seconds at 60 frames a second. Stepping one frame at a time dates each release to its own
  // frame, and a change of newArrow's object marks a new shot.
  for (int i = 0; i < 4 * 60; ++i) {
    te.frames(1);
    if (bow->newArrow && bow->newArrow.get() != last) {
      last = bow->newArrow.get();
      releases.push_back(Time::time());
    }
  }
  // Without enough releases the loop below would compare few pairs or none and pass without
  // proving anything.
  ASSERT_GE(releases.size(), 4u);
  for (std::size_t i = 1; i < releases.size(); ++i) EXPECT_GE(releases[i] - releases[i - 1], 0.5 - 1e-6);
}

TEST_F(Archers, ArrowsVanishOnUnitsOtherThanTheirOwnerAndOnTheGroundOrAfterFiveSeconds) {
  make({archerUnit({0, 0, 0}, 0),
        test::unit({.name = "Friend", .position = {10, 0, 0}, .agent = nullptr}),
        test::unit({.name = "Orc", .tag = "Enemy", .position = {-10, 0, 0}, .agent = nullptr}),
        {{"name", "Rock"},
         {"transform", {{"position", {-20, 5, -20}}}},
         {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 2}}}}}}});
  struct Shot {
    const char* into;
    glm::vec3 at;
    bool vanishes;
  };
  // Each position lies inside the thing it names. The arrows have no gravity and are never thrown,
  // so they stay there. The owner and the untagged rock are the two cases that must not remove an
  // arrow.
  const Shot shots[] = {{"its owner", {0, 1, 0}, false},
                        {"a friendly unit", {10, 1, 0}, true},
                        {"an enemy unit", {-10, 1, 0}, true},
                        {"the battle ground", {20, -0.3f, 20}, true},
                        {"an untagged object", {-20, 5, -20}, false}};
  std::vector<Ref<SceneObject>> arrows;
  for (const Shot& s : shots) {
    SceneObject* a = te.scene().createFrom(bow->arrow, s.at, glm::quat(1, 0, 0, 0));
    // Without the owner set, nothing would tell the archer's own shape from that of another unit.
    a->get<Arrow>()->arrowOwner = obj("Bow");
    // A Ref turns false once its object is destroyed, so it can be tested after the arrow has
    // gone, which a raw pointer could not.
    arrows.emplace_back(a);
  }
  const float friendLives = ch("Friend")->lives;
  te.run(0.2f);
  for (std::size_t i = 0; i < std::size(shots); ++i)
    EXPECT_EQ(!arrows[i], shots[i].vanishes) << "an arrow in " << shots[i].into;
  EXPECT_FLOAT_EQ(ch("Friend")->lives, friendLives) << "arrows carry no damage";

  te.run(4.6f);  // 4.8 s
  // Indexes 0 and 4 are the two arrows that hit nothing that removes them. They are still there at
  // 4.8 s and gone at 5.1 s, which brackets the five-second lifetime.
  EXPECT_TRUE(arrows[0] && arrows[4]);
  te.run(0.3f);
  EXPECT_FALSE(arrows[0] || arrows[4]) << "every arrow is gone 5 s after it appeared";
}

}  // namespace
}  // namespace cb
