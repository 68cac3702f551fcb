// Unit behaviour: the target rule, start-up, death and its credits, fighting
// units and castles, marching on when the castles are gone, wizards raising
// skeletons, and move orders.

#include <cmath>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "battle/Archer.h"
#include "battle/Castle.h"
#include "battle/UnitTestSupport.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::json;
using test::TestUnit;

// ---- The target rule --------------------------------------------------------------------------

constexpr int kNone = -1;
constexpr int kAside = -2;  // a current target that is not among the candidates

// One row is one small scene. `current` and `expected` index into `distances`, which also fixes
// the search order, while `asideDistance` and `asideDead` are read only when `current` is kAside.
struct TargetCase {
  const char* what;
  std::vector<float> distances;  // candidates in search order, at these distances from the unit
  std::vector<int> deadOnes;     // candidates marked dead
  int current;                   // index of the current target, kNone, or kAside
  float asideDistance;
  bool asideDead;
  int expected;  // index of the chosen target, kNone, or kAside
};

// The rule applies to the running choice, not just to the target the unit came in with. With {10,
// 1.5, 1} and the target at index 0, 10 lies beyond 2 and gives way to 1.5; that new choice is now
// within 2, so the candidate at 1 cannot replace it and index 1 is expected. A list with a single
// live candidate skips the keeping rule: the enemy at 4 is taken although the current target is
// alive at 1.
const TargetCase kTargetCases[] = {
    {"the nearer of two when there is no target", {5, 3}, {}, kNone, 0, false, 1},
    {"a live target 1.5 away is kept over one at 1", {1.5f, 1}, {}, 0, 0, false, 0},
    {"... also when the nearer one comes first in the list", {1, 1.5f}, {}, 1, 0, false, 1},
    {"a target 10 away gives way to the one at 1.5, which is then kept over 1.0", {1.5f, 1}, {}, kAside, 10, false, 0},
    {"the same with the far target first in the list", {10, 1.5f, 1}, {}, 0, 0, false, 1},
    {"a target exactly 2 away is kept", {2, 1}, {}, 0, 0, false, 0},
    {"one a little beyond 2 is not", {2.05f, 1}, {}, 0, 0, false, 1},
    {"a dead target within 2 is never kept", {3, 4}, {}, kAside, 1, true, 0},
    {"only a strictly nearer candidate takes over: the first of equals wins", {3, 3}, {}, kNone, 0, false, 0},
    {"a farther candidate never takes over", {3, 2.5f, 4}, {}, kNone, 0, false, 1},
    {"a lone enemy is taken whatever the target", {4}, {}, kAside, 1, false, 0},
    {"a lone enemy already marked dead is not targeted", {3}, {0}, kNone, 0, false, kNone},
    {"no enemies, no target", {}, {}, kAside, 1, false, kNone},
};

TEST(ChooseTarget, FollowsTheNearestAndTwoUnitRule) {
  for (const TargetCase& c : kTargetCases) {
    SCOPED_TRACE(c.what);
    // A new engine for each row keeps the enemies of one row out of the scene of the next.
    test::TestEngine te;
    auto place = [&](float d, float angle, bool dead) {
      SceneObject* o = te.scene().createObject("Enemy");
      o->setTag("Enemy");
      // The unit under test is taken to stand at the origin, so a point at radius d in the ground
      // plane is d away whatever its angle. The angles only spread the objects out.
      o->transform.setLocalPosition({d * std::cos(angle), 0.f, d * std::sin(angle)});
      o->add<Character>()->dead = dead;
      return o;
    };
    std::vector<SceneObject*> candidates;
    // Index 0 gets angle 0, where the cosine is exactly 1 and the sine exactly 0. The row about a
    // target exactly 2 away depends on this: its target is index 0, and a rounding error could
    // otherwise push it past the limit.
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
      const bool dead = std::find(c.deadOnes.begin(), c.deadOnes.end(), int(i)) != c.deadOnes.end();
      candidates.push_back(place(c.distances[i], 0.7f * float(i), dead));  // the first lies exactly on +x
    }
    // The aside object is in the scene but is never added to `candidates`, so it could be returned
    // only by being kept as the current target.
    SceneObject* aside = c.current == kAside ? place(c.asideDistance, 3.f, c.asideDead) : nullptr;
    SceneObject* current = c.current == kAside ? aside : c.current == kNone ? nullptr : candidates[std::size_t(c.current)];
    SceneObject* expected = c.expected == kAside ? aside : c.expected == kNone ? nullptr : candidates[std::size_t(c.expected)];
    EXPECT_EQ(Character::chooseTarget(candidates, glm::vec3(0.f), current), expected);
  }
}

/// The battlefield with the shared state reset.
class Units : public test::BattleField {};

// ---- Start-up -----------------------------------------------------------------------------------

/// A profile on disk, so that a test can tell saved entries from written ones.
class SavedProfileField : public test::BattleField {
 protected:
  // The database is named after the running test, and a file left by an earlier run is deleted
  // before it is opened, because old levels or counters would change the results. The store has to
  // be in place before the test calls `load`, since units read their level from it at start-up.
  void SetUp() override {
    BattleField::SetUp();
    file = std::filesystem::path(::testing::TempDir()) /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sqlite3");
    std::filesystem::remove(file);
    te.engine.setProfile(std::make_unique<ProfileStore>(file));
  }
  // The engine is moved to an in-memory profile before the file is deleted, so the file is no
  // longer the engine's profile when it goes.
  void TearDown() override {
    te.engine.setProfile(ProfileStore::openInMemory());
    std::filesystem::remove(file);
    BattleField::TearDown();
  }
  ProfileStore& store() { return te.engine.profile(); }
  std::filesystem::path file;
};

using UnitStartUp = SavedProfileField;

TEST_F(UnitStartUp, TakesHealthDamageAndLabelsFromTheRecordAndCountsPlayerUnits) {
  store().setInt("P2", 3);
  store().save();
  load({test::unit({.name = "Hero",
                    .character = {{"castleStoppingDistance", 3}},
                    .stats = {{"id", 2}, {"isPlayer", true}, {"b_health", 100}, {"b_dmg", 10}}}),
        test::unit({.name = "Orc",
                    .tag = "Enemy",
                    .stats = {{"id", 4}, {"level", 4}, {"b_health", 50}, {"b_dmg", 2}},
                    .agent = nullptr}),
        test::unit({.name = "Plain", .tag = "Enemy", .character = {{"lives", 33}, {"damage", 7}}, .agent = nullptr})});
  // Dropping pending writes here is what gives the "Spawned2" check its meaning: the counter
  // survives only if start-up itself saved it.
  store().discardUnsaved();  // only what was saved counts

  Character* hero = ch("Hero");
  EXPECT_FLOAT_EQ(hero->lives, 140.f) << "level 3: +40 % health";
  EXPECT_FLOAT_EQ(hero->damage, 15.f) << "level 3: +50 % damage";
  EXPECT_FLOAT_EQ(hero->startLives, 140.f);
  EXPECT_FLOAT_EQ(hero->healthbar->maxValue, 140.f);
  EXPECT_EQ(hero->LevelText1->text, " 3");
  EXPECT_EQ(hero->LevelText2->text, " 3");
  EXPECT_EQ(store().getInt("Spawned2"), 1) << "a player unit counts as deployed, saved at once";
  EXPECT_FLOAT_EQ(hero->agent->stoppingDistance, 3.f);
  EXPECT_FLOAT_EQ(hero->defaultStoppingDistance, 3.f);
  EXPECT_FALSE(obj("Hero/Health")->isActive());
  EXPECT_FALSE(obj("Hero/selected object")->isActive());
  EXPECT_TRUE(hero->levelObj->isActive()) << "the level label shows during deployment";
  ASSERT_FALSE(hero->animators.empty());
  for (const Ref<Animator>& a : hero->animators) EXPECT_TRUE(a->getBool("Idle"));
  EXPECT_TRUE(hero->dustEffect);

  Character* orc = ch("Orc");
  EXPECT_FLOAT_EQ(orc->lives, 80.f) << "an enemy fights at its template's level";
  EXPECT_FLOAT_EQ(orc->damage, 3.5f);
  EXPECT_EQ(orc->LevelText1->text, "等级 4");
  EXPECT_EQ(orc->LevelText2->text, " 4");
  EXPECT_FALSE(store().hasKey("Spawned4")) << "enemies are not counted";

  Character* plain = ch("Plain");
  EXPECT_FLOAT_EQ(plain->lives, 33.f) << "without a record a unit keeps its own values";
  EXPECT_FLOAT_EQ(plain->damage, 7.f);
  EXPECT_EQ(plain->LevelText1->text, "");
}

TEST_F(Units, ShowTheirLevelLabelUntilTheFightStartsAndThenLetItGo) {
  load({test::unit({.name = "Hero", .stats = {{"id", 1}, {"b_health", 100}, {"b_dmg", 1}}})});
  Character* c = ch("Hero");
  te.frames(2);
  ASSERT_TRUE(c->levelObj);
  EXPECT_TRUE(c->levelObj->activeInTree()) << "shown while the player deploys";

  // `canStart` is static and shared by the units. Setting it ends the deployment phase, and the
  // following frames are the first in which the label may be removed.
  Manager::canStart = true;
  te.frames(2);
  EXPECT_EQ(obj("Hero")->findChild("Level"), nullptr) << "never shown again, so not kept";
  // The unit's own references test false once the label object is gone, so code that still wants
  // to hide the label, such as `fallToBomb` below, has to cope with an empty reference.
  EXPECT_FALSE(c->levelObj);
  EXPECT_FALSE(c->LevelText1);
  c->fallToBomb();  // hides the label, if there were one
  te.frames(1);
}

TEST_F(Units, BuildTheirHealthBarAtTheFirstLossAndTheirRingAtTheFirstSelection) {
  load({});
  // As the shipped templates do: the bar and the ring wait until they are shown.
  json t = test::unit({.name = "Hero", .stats = {{"id", 1}, {"b_health", 100}, {"b_dmg", 1}}});
  // The children are marked in the JSON before the template is built from it, so `createFrom`
  // already leaves them out. Marking them afterwards would come too late for this unit.
  for (json& c : t["children"])
    if (c["name"] == "Health" || c["name"] == "selected object") c["onDemand"] = true;
  const Template tmpl = Template::fromJson("templates/units/held-hero.json", t);
  SceneObject* hero = te.scene().createFrom(tmpl, glm::vec3(0.f), glm::quat(1, 0, 0, 0));
  te.frames(1);
  Character* c = hero->get<Character>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(hero->findChild("Health"), nullptr);
  EXPECT_EQ(hero->findChild("selected object"), nullptr);

  Manager::canStart = true;
  te.frames(2);
  EXPECT_EQ(hero->findChild("Health"), nullptr) << "unhurt: no bar";
  EXPECT_EQ(hero->findChild("selected object"), nullptr) << "unselected: no ring";

  // Health is set directly rather than through an attack; the unit notices on its next frame that
  // it has lost some and builds the bar. The bar's maximum must still be 100, the starting health,
  // and not the 60 left when it is built.
  c->lives = 60;
  te.frames(1);
  SceneObject* bar = hero->findChild("Health");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->activeInTree());
  ASSERT_TRUE(c->healthbar);
  EXPECT_FLOAT_EQ(c->healthbar->maxValue, 100.f) << "the full length is the starting health";
  EXPECT_FLOAT_EQ(c->healthbar->value, 60.f);
  c->lives = 40;
  te.frames(1);
  EXPECT_EQ(hero->findChild("Health"), bar) << "built once";
  EXPECT_FLOAT_EQ(c->healthbar->value, 40.f);

  c->selected = true;
  te.frames(1);
  SceneObject* ring = hero->findChild("selected object");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->activeInTree());
  // Deselecting only hides the ring. The same object stays under the unit, so a later selection
  // needs no second build.
  c->selected = false;
  te.frames(1);
  EXPECT_EQ(hero->findChild("selected object"), ring);
  EXPECT_FALSE(ring->isActive());

  c->lives = 0;
  te.frames(1);
  EXPECT_FALSE(bar->isActive()) << "the dead show no bar";
}

TEST_F(Units, MarchOnTheStrictlyNearestStandingCastleAndChooseAgainWhenItFalls) {
  // From the orc at the origin, Own is nearest at 1 but has the wrong tag, and Fallen at 5 has no
  // lives. East and West tie at 10, and since only a strictly nearer castle replaces the choice,
  // the earlier East wins. The choice is already made at start-up, before `canStart` is set.
  load({test::castle("Fallen", "Player Castle", {0, 0, 5}, 0, 3),
        test::castle("East", "Player Castle", {10, 0, 0}, 500, 3),
        test::castle("West", "Player Castle", {-10, 0, 0}, 500, 3),  // as near as East, but later
        test::castle("Far", "Player Castle", {0, 0, 30}, 500, 3),
        test::castle("Own", "Enemy Castle", {1, 0, 0}, 500, 3),
        test::unit({.name = "Orc", .tag = "Enemy", .agent = nullptr})});
  Character* orc = ch("Orc");
  EXPECT_EQ(orc->castle.get(), obj("East"));
  EXPECT_EQ(orc->castleAttackPosition, glm::vec3(10, 0, 0));

  Manager::canStart = true;
  // Once East has no lives the choice is made again, and West at 10 beats Far at 30. The attack
  // position has to move along with the castle reference.
  obj("East")->get<Castle>()->lives = 0;
  te.frames(2);
  EXPECT_EQ(orc->castle.get(), obj("West"));
  EXPECT_EQ(orc->castleAttackPosition, glm::vec3(-10, 0, 0));
}

// ---- Death ----------------------------------------------------------------------------------------

TEST_F(Units, DieBelowOneLifeAndOnlyOnceTheFightRuns) {
  load({test::unit({.name = "Weak", .character = {{"lives", 0.9}}, .agent = nullptr}),
        test::unit({.name = "One", .position = {20, 0, 0}, .character = {{"lives", 1}}, .agent = nullptr}),
        test::unit({.name = "Bombed", .tag = "Enemy", .position = {-20, 0, 0}, .agent = nullptr})});
  ch("Bombed")->lives = 0;  // as the bomb leaves it during deployment
  // Two seconds pass with two units already below the limit, which shows that the death check
  // waits for `canStart` and not merely for the next frame.
  te.run(2.f);
  EXPECT_FALSE(ch("Weak")->dead);
  EXPECT_FALSE(ch("Bombed")->dead) << "units do not update before the fight";

  Manager::canStart = true;
  te.frames(1);
  // A dead unit loses its behaviour at the end of its last frame and its tag at once.
  EXPECT_EQ(ch("Weak"), nullptr);
  EXPECT_TRUE(obj("Weak")->hasTag("Untagged"));
  EXPECT_EQ(ch("Bombed"), nullptr);
  ASSERT_NE(ch("One"), nullptr) << "exactly 1 life is still alive";
  EXPECT_FALSE(ch("One")->dead);
  // A further second shows that the unit with exactly 1 life stays alive and that the two deaths
  // are not counted again: Bombed is the one enemy, Weak the one player unit.
  te.run(1.f);
  EXPECT_NE(ch("One"), nullptr);
  EXPECT_EQ(Manager::enemiesKilled, 1);
  EXPECT_EQ(Manager::playersKilled, 1);
}

struct DeathCase {
  const char* what;
  const char* tag;
  const char* name;
  int id;
  int addGold;
  // Without this operator GoogleTest would print a failing parameter as raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const DeathCase& c) { return os << c.what; }
};

class UnitDeath : public SavedProfileField, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(UnitDeath, CreditsGoldAndCountersOnceAndLeavesTheBody) {
  const DeathCase c = GetParam();
  const bool enemy = std::string(c.tag) == "Enemy";
  load({test::unit({.name = "Unit",
                    .tag = c.tag,
                    .position = {4, 0, 6},
                    .character = {{"addGold", c.addGold}},
                    .stats = {{"id", c.id}, {"Name", c.name}, {"isPlayer", !enemy}}})});
  Character* u = ch("Unit");
  SceneObject* body = obj("Unit");
  // The raw pointer `body` cannot tell whether the object still exists. This reference turns false
  // when the body is destroyed, so the end of the test asks it and leaves `body` alone.
  Ref<SceneObject> bodyRef(body);
  u->dieParticles = Template::fromJson("puff.json", {{"name", "Puff"}});
  CharacterManager::gold = 100;
  u->lives = 0;
  Manager::canStart = true;
  te.frames(1);
  // As only saved entries survive this call, the "Killed" counter read below must have been
  // written out within the frame of the death.
  store().discardUnsaved();

  EXPECT_EQ(body->get<Character>(), nullptr) << "the behaviour is removed";
  EXPECT_EQ(CharacterManager::gold, 100 + c.addGold) << "both sides credit their gold";
  EXPECT_EQ(Manager::enemiesKilled, enemy ? 1 : 0);
  EXPECT_EQ(Manager::playersKilled, enemy ? 0 : 1);
  const std::string killed = "Killed" + std::to_string(c.id);
  if (enemy) {
    EXPECT_EQ(store().getInt(killed), 1) << "saved at once";
  } else {
    EXPECT_FALSE(store().hasKey(killed));
  }
  EXPECT_TRUE(body->hasTag("Untagged")) << "searches by tag skip the dead";
  EXPECT_FALSE(body->get<CapsuleCollider>()->enabled());
  EXPECT_FALSE(body->get<NavAgent>()->enabled());
  EXPECT_FALSE(obj("Unit/Health")->isActive());
  SceneObject* puff = obj("Manager/Puff");
  ASSERT_NE(puff, nullptr) << "the death effect goes under the Manager object";
  // The effect appears 2 units above the body's position, and being a child of Manager it does not
  // depend on the body, which may be removed.
  EXPECT_LT(glm::distance(puff->transform.position(), body->transform.position() + glm::vec3(0, 2, 0)), 1e-4f);

  te.frames(1);
  EXPECT_EQ(body->get<Animator>()->currentStateName(), "Die");
  // Together with the frame before it, this reaches about 0.92 s after the death, when even the
  // dragon's body must still be there. The next 0.2 s pass the 1 s mark, so both sides of the
  // limit are checked.
  te.run(0.9f);
  EXPECT_TRUE(bodyRef);
  te.run(0.2f);
  const bool dragon = std::string(c.name) == "Dragon";
  EXPECT_EQ(bool(bodyRef), !dragon) << "only a dragon's body goes, 1 s after its death";
  EXPECT_EQ(CharacterManager::gold, 100 + c.addGold) << "credited once";
  EXPECT_EQ(Manager::enemiesKilled + Manager::playersKilled, 1);
}

// Test names are built from tag and id, giving Enemy5, Knight1 and Enemy9. They must stay unique
// and free of spaces, so a new row needs a new pair of tag and id.
INSTANTIATE_TEST_SUITE_P(Sides, UnitDeath,
                         ::testing::Values(DeathCase{"enemy", "Enemy", "Orc", 5, 7},
                                           DeathCase{"player unit", "Knight", "Knight", 1, 4},
                                           DeathCase{"dragon", "Enemy", "Dragon", 9, 30}),
                         [](const auto& info) { return std::string(info.param.tag) + std::to_string(info.param.id); });

// ---- Fighting -------------------------------------------------------------------------------------

TEST_F(Units, EnemyUnitsInReachLoseEveryAttackersDamagePerSecond) {
  // With speed 0 an agent still takes a destination but does not move, so the distances set below
  // hold for the whole run and decide who is in reach.
  const json still = {{"speed", 0}};
  load({test::unit({.name = "Orc", .tag = "Enemy", .character = {{"lives", 1000}, {"damage", 0}}, .agent = still}),
        test::unit({.name = "K1", .position = {-1.5f, 0, 0}, .character = {{"damage", 10}}, .agent = still}),
        test::unit({.name = "K2", .position = {0, 0, -1.5f}, .character = {{"damage", 5}}, .agent = still}),
        // In chasing range but out of reach: it walks (or would) and does not strike.
        test::unit({.name = "K3", .position = {0, 0, 8}, .character = {{"damage", 100}}, .agent = still})});
  Manager::canStart = true;
  te.run(2.f);
  // K1 and K2 together take 15 per second, so 2 s leave 1000 - 30 = 970. The tolerance is the
  // damage of one frame at 60 frames per second, 15 / 60 = 0.25, plus a little for rounding. A
  // single second of K3's 100 would break it.
  EXPECT_NEAR(ch("Orc")->lives, 1000.f - 2.f * 15.f, 15.f / 60.f + 1e-3f);
  for (const char* k : {"K1", "K2"}) {
    SCOPED_TRACE(k);
    Character* c = ch(k);
    EXPECT_EQ(c->currentTarget.get(), obj("Orc"));
    EXPECT_TRUE(c->animators.front()->getBool("Attacking"));
    const glm::vec3 toOrc = glm::normalize(obj("Orc")->transform.position() - c->transform().position());
    // Height is removed from the direction first, so only the turn around the vertical axis
    // counts. A dot product above 0.99 means within about 8 degrees.
    EXPECT_GT(glm::dot(c->transform().forward(), glm::normalize(glm::vec3(toOrc.x, 0, toOrc.z))), 0.99f)
        << "an attacker faces its target";
  }
  Character* k3 = ch("K3");
  EXPECT_FALSE(k3->animators.front()->getBool("Attacking"));
  EXPECT_LT(test::flat(k3->agent->destination(), obj("Orc")->transform.position()), 0.1f) << "it chases the orc";

  Manager::victory = true;
  te.frames(1);
  for (const Ref<Animator>& a : ch("K1")->animators) {
    EXPECT_TRUE(a->getBool("Idle"));
    EXPECT_FALSE(a->getBool("Attacking")) << "the winners stand idle";
  }
}

TEST_F(Units, CastlesInReachLoseEveryAttackersDamagePerSecond) {
  const json still = {{"speed", 0}};
  // Reach: castleStoppingDistance 2 + the castle's size 3.
  load({test::castle("Keep", "Enemy Castle", {0, 0, 0}, 1000, 3),
        test::unit({.name = "A", .position = {4.8f, 0, 0}, .character = {{"damage", 10}}, .agent = still}),
        test::unit({.name = "B", .position = {0, 0, -4.8f}, .character = {{"damage", 6}}, .agent = still}),
        test::unit({.name = "C", .position = {-5.4f, 0, 0}, .character = {{"damage", 100}}, .agent = still})});
  Manager::canStart = true;
  te.run(2.f);
  // A and B stand at 4.8, inside the reach of 5, and C at 5.4, outside it. The castle therefore
  // loses 10 + 6 = 16 per second, which leaves 968 after 2 s, give or take one frame's damage.
  EXPECT_NEAR(obj("Keep")->get<Castle>()->lives, 1000.f - 2.f * 16.f, 16.f / 60.f + 1e-3f);
  EXPECT_TRUE(ch("A")->animators.front()->getBool("Attacking"));
  EXPECT_TRUE(ch("A")->agent->isStopped);
  EXPECT_FALSE(ch("C")->animators.front()->getBool("Attacking")) << "out of reach";
  // C cannot move at speed 0 either way, so the agent's flag, and not its position, shows that it
  // is still trying to close in.
  EXPECT_FALSE(ch("C")->agent->isStopped);
}

TEST_F(Units, WithTheCastlesGoneUnitsWalkToTheLastCastlePlaceAndStopAttacking) {
  load({test::castle("Keep", "Enemy Castle", {0, 0, 20}, 50, 3),
        test::unit({.name = "K", .character = {{"damage", 50}}, .agent = {{"speed", 5}}})});
  // The castle object is destroyed when it falls. The loop below watches this reference, because a
  // raw pointer would not show that.
  Ref<SceneObject> keep(obj("Keep"));
  Manager::canStart = true;
  // From 20 away to a reach of 5 is 15 units, or about 3 s at speed 5, and 50 damage per second
  // then needs about 1 s for the 50 lives. The 15 s limit leaves ample room.
  ASSERT_TRUE(runUntil([&] { return !keep; }, 15.f));
  Character* k = ch("K");
  EXPECT_GT(test::flat(k->transform().position(), {0, 0, 20}), 3.f) << "it stood and struck from its reach of 5";
  te.run(3.f);
  EXPECT_FALSE(k->castle);
  // The position is a copy that outlives the castle, which is how the unit still has somewhere to
  // walk when its `castle` reference is empty.
  EXPECT_EQ(k->castleAttackPosition, glm::vec3(0, 0, 20));
  EXPECT_LT(test::flat(k->transform().position(), {0, 0, 20}), 2.5f) << "it walks on to the castle's place";
  EXPECT_FALSE(k->animators.front()->getBool("Attacking"));
}

// ---- Wizards ----------------------------------------------------------------------------------------

class Wizard : public test::BattleField {
 protected:
  /// A wizard at the origin raising 3 skeletons per casting, 2 s apart, with or without an enemy
  /// in its chasing range.
  void make(bool enemyNear) {
    // The wizard stands at (3, 0, 4), so skeletons placed around the world origin instead of
    // around the wizard would fail the offset checks.
    json w = test::unit({.name = "W",
                         .position = {3, 0, 4},
                         .character = {{"wizard", true},
                                       {"skeletonAmount", 3},
                                       {"newSkeletonsWaitTime", 2},
                                       {"spawnEffect", "@/W/Cast"}},
                         .agent = {{"speed", 0}}});
    // `spawnEffect` names this child by its path, so the child has to be part of the unit before
    // `load` resolves the reference. It does not play on creation, hence a playing effect means
    // that a casting started it.
    w["children"].push_back({{"name", "Cast"}, {"components", {{{"type", "ParticleSystem"}, {"playOnCreate", false}}}}});
    std::vector<json> objects{w};
    if (enemyNear)
      objects.push_back(test::unit({.name = "Orc", .tag = "Enemy", .position = {3, 0, 10},
                                    .character = {{"damage", 0}}, .agent = nullptr}));
    load(objects);
    wizard = ch("W");
    // The template is set after `load`, when the first casting has already begun. That is early
    // enough, as the first skeleton is raised only 0.5 s into it.
    wizard->skeleton = Template::fromJson("skeleton.json", {{"name", "Skeleton"}, {"tag", "Knight"}});
  }
  std::vector<SceneObject*> skeletons() {
    std::vector<SceneObject*> out;
    // The name check keeps other objects tagged "Knight" out of the count.
    for (SceneObject* o : te.scene().findAllWithTag("Knight"))
      if (o->name == "Skeleton") out.push_back(o);
    return out;
  }
  Character* wizard = nullptr;
};

TEST_F(Wizard, RaisesSkeletonsBesideItselfAlsoBeforeTheFight) {
  make(false);
  auto* effect = obj("W/Cast")->get<ParticleSystem>();
  EXPECT_TRUE(wizard->wizardSpawns);
  EXPECT_TRUE(wizard->animators.front()->getBool("Spawning"));
  EXPECT_TRUE(wizard->agent->isStopped);

  te.run(0.45f);
  EXPECT_TRUE(skeletons().empty()) << "the casting begins with 0.5 s of gesture";
  te.run(0.15f);
  EXPECT_EQ(skeletons().size(), 1u);
  EXPECT_TRUE(effect->isPlaying());
  te.run(1.4f);  // 2.0 s: raised at 0.5, 1.17 and 1.83
  EXPECT_EQ(skeletons().size(), 3u);
  // After the 0.5 s gesture the three skeletons share the 2 s, one every 0.67 s. At 2.7 s the
  // effect has stopped while `wizardSpawns` is still set: the casting state outlasts the effect
  // and is cleared by 3.2 s.
  te.run(0.7f);  // 2.7 s
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_TRUE(wizard->wizardSpawns);
  te.run(0.5f);  // 3.2 s
  EXPECT_FALSE(wizard->wizardSpawns);
  EXPECT_FALSE(wizard->animators.front()->getBool("Spawning"));

  const glm::vec3 w = wizard->transform().position();
  // Each skeleton lands in a box to the +x side of the wizard, 1 to 2 away in x and up to 0.5
  // either way in z, at the wizard's height and without rotation.
  for (SceneObject* s : skeletons()) {
    const glm::vec3 d = s->transform.position() - w;
    EXPECT_GE(d.x, 1.f);
    EXPECT_LE(d.x, 2.f);
    EXPECT_GE(d.z, -0.5f);
    EXPECT_LE(d.z, 0.5f);
    EXPECT_FLOAT_EQ(d.y, 0.f);
    EXPECT_EQ(s->transform.rotation(), glm::quat(1, 0, 0, 0));
  }
  // The second skeleton of this casting would follow at about 6.17 s, so exactly one new one is
  // expected at 5.8 s.
  te.run(2.6f);  // 5.8 s: the next casting raised its first at 5.5
  EXPECT_EQ(skeletons().size(), 4u);
  EXPECT_FALSE(Manager::canStart) << "all of it before the fight";
}

TEST_F(Wizard, WithAnEnemyInRangeWaitsInsteadOfCasting) {
  make(true);
  Manager::canStart = true;
  te.run(3.5f);
  EXPECT_EQ(skeletons().size(), 3u) << "the first casting came before any target";
  EXPECT_EQ(wizard->currentTarget.get(), obj("Orc"));
  // This runs to 9.5 s. Without the enemy, which stands 6 away, a second casting would have raised
  // three more skeletons by about 6.8 s, so an unchanged count shows that the target holds the
  // casting back.
  te.run(6.f);
  EXPECT_EQ(skeletons().size(), 3u);
  EXPECT_FALSE(wizard->wizardSpawns);
}

// ---- Move orders ------------------------------------------------------------------------------------

struct OrderCase {
  const char* what;
  bool mobile;  // the touch panel "Mobile" is in the scene
  int button;
  bool moveMode;
  bool selected;
  // The expected result. Without the panel, button 1 orders a selected unit and move mode is not
  // needed; with the panel it takes button 0 together with move mode.
  bool ordered;
  friend std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.what; }
};

class MoveOrderField : public test::BattleField {
 protected:
  void make(bool mobile, std::vector<json> more = {}) {
    more.push_back({{"name", "Cam"},
                    {"tag", "MainCamera"},
                    {"transform", {{"position", {0, 40, -40}}, {"rotation", {45, 0, 0}}}},
                    {"components", {{{"type", "Camera"}}}}});
    // The marker starts inactive, so finding it active after a click shows that an order was
    // accepted.
    more.push_back({{"name", "Marker"}, {"active", false}});
    if (mobile) more.push_back({{"name", "Mobile"}});
    load(more);
    CharacterManager::target = te.scene().findByPath("Marker", true);
    Manager::canStart = true;
  }
  /// Presses and releases a mouse button over a point of the field.
  void click(int button, const glm::vec3& world) {
    // The field point is projected to the screen through the main camera, so the order has to find
    // its way back from the pointer position to the ground. The point must lie in the camera's
    // view.
    const glm::vec3 s = Camera::main()->worldToScreen(world);
    Input& in = Input::current();
    in.feedMouseMove({s.x, s.y});
    in.feedMouseButton(button, true);
    // Press and release each get a frame of their own. Fed within the same frame, they might not
    // be seen as two separate changes of the button.
    te.frames(1);
    in.feedMouseButton(button, false);
    te.frames(1);
  }
};

class MoveOrder : public MoveOrderField, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MoveOrder, SendsSelectedUnitsToTheTappedGround) {
  const OrderCase c = GetParam();
  make(c.mobile, {test::unit({.name = "K", .agent = {{"speed", 5}}})});
  // This flag is static and outlives a single unit, so it is set for each case, including those
  // where it is false.
  Mobile::selectionModeMove = c.moveMode;
  Character* k = ch("K");
  k->selected = c.selected;
  const glm::vec3 point{10, 0, 10};
  click(c.button, point);

  EXPECT_EQ(k->goingToClickedPos, c.ordered);
  EXPECT_EQ(CharacterManager::target->isActive(), c.ordered);
  // The scene has neither castle nor enemy, so nothing but an order could move the unit, and
  // staying at the origin proves that none was given.
  if (!c.ordered) {
    te.run(1.f);
    EXPECT_LT(test::flat(k->transform().position(), {0, 0, 0}), 0.1f);
    return;
  }
  EXPECT_LT(test::flat(k->targetPosition, point), 0.05f);
  EXPECT_LT(test::flat(k->agent->destination(), point), 0.1f);
  EXPECT_LT(test::flat(CharacterManager::target->transform.position(), point), 0.05f);
  ASSERT_TRUE(runUntil([&] { return !k->goingToClickedPos; }, 10.f)) << "the order ends on arrival";
  const float left = test::flat(k->transform().position(), point);
  // The order ends once the distance falls below 2 + 1 = 3. At speed 5 a frame covers about 0.08,
  // so the unit is found just inside 3 and well above 2.5.
  EXPECT_LT(left, 3.f) << "within stopping distance + 1";
  EXPECT_GT(left, 2.5f) << "the order ends on the way in, before the agent's own stop at 2";
  EXPECT_FLOAT_EQ(k->agent->stoppingDistance, 2.f);
}

// Tests are named by index because the descriptions contain spaces and commas, which GoogleTest
// does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MoveOrder,
    ::testing::Values(OrderCase{"desktop, secondary button", false, 1, false, true, true},
                      OrderCase{"desktop, primary button", false, 0, false, true, false},
                      OrderCase{"touch panel, primary in move mode", true, 0, true, true, true},
                      OrderCase{"touch panel, primary without move mode", true, 0, false, true, false},
                      OrderCase{"touch panel, secondary button", true, 1, true, true, false},
                      OrderCase{"unit not selected", false, 1, false, false, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MoveOrderField, ArchersWalkRightUpToTheOrderedPointAndStrikeNothingOnTheWay) {
  make(false, {test::unit({.name = "Bowman",
                           .character = {{"castleStoppingDistance", 8}},
                           .agent = {{"speed", 5}},
                           .extra = {{{"type", "archer"}}}}),
               test::unit({.name = "Orc", .tag = "Enemy", .position = {3, 0, 0},
                           .character = {{"lives", 1000}, {"damage", 0}}, .agent = nullptr})});
  Character* bowman = ch("Bowman");
  bowman->selected = true;
  const glm::vec3 point{-10, 0, -20};
  click(1, point);
  ASSERT_TRUE(bowman->goingToClickedPos);
  // The bow range of 8 is replaced by 2 for the length of the order. With 8 left in place the
  // agent would halt far outside the 3 that counts as arrival, and the order would not end.
  EXPECT_FLOAT_EQ(bowman->agent->stoppingDistance, 2.f);
  EXPECT_FALSE(bowman->animators.front()->getBool("Attacking"));
  // The orc's health is noted after the click, when the order already holds. The exact comparison
  // on arrival therefore covers the whole walk, which starts with the orc only 3 away and well
  // within bow range.
  const float orcLives = ch("Orc")->lives;
  EXPECT_LT(orcLives, 1000.f) << "it was fighting until the order";

  ASSERT_TRUE(runUntil([&] { return !bowman->goingToClickedPos; }, 15.f));
  EXPECT_FLOAT_EQ(ch("Orc")->lives, orcLives) << "nothing is attacked during an order";
  EXPECT_LT(test::flat(bowman->transform().position(), point), 3.f);
  EXPECT_FLOAT_EQ(bowman->agent->stoppingDistance, 8.f) << "back to its bow range";
}

}  // namespace
}  // namespace cb
