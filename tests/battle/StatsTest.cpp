// Unit records, the roster and level rewards.

#include <gtest/gtest.h>

#include "battle/GameCharacters.h"
#include "battle/Stats.h"
#include "platform/store/ProfileStore.h"
#include "progression/LevelRewards.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Checks level rewards against a table, then builds Stats records and a roster in a fresh engine
// per test and compares the numbers they give. A record's effective values come from its b_ fields
// and level when UpdateInfo runs, either by an explicit call or when its object wakes. The roster
// test instead loads one scene twice and follows the shared instance pointer across both loads.
TEST(LevelRewards, FollowTheFormulasAndCaps) {
  struct Case {
    int level, xp, coins;
  };
  for (const Case& c : std::vector<Case>{{0, 25, 200},
                                         {6, 265, 5000},
                                         {7, 300, 5000},
                                         {9, 300, 5000},
                                         {10, 300, 10000},
                                         {19, 300, 10000},
                                         {20, 300, 15000},
                                         {35, 300, 20000},
                                         {40, 300, 25000},
                                         {99, 300, 25000}}) {
    EXPECT_EQ(levelXpReward(c.level), c.xp) << c.level;
    EXPECT_EQ(levelCoinsReward(c.level), c.coins) << c.level;
  }
  EXPECT_EQ(levelCoinsReward(5), 3700);  // 100·36 + 100, below the cap
}

TEST(StatsTest, LevelScalingIsLinearInTheBaseValues) {
  test::TestEngine te;
  auto* s = te.scene().createObject("u")->add<Stats>();
  s->b_health = 100;
  s->b_dmg = 10;
  s->b_range = 5;
  s->b_movSpeed = 2;
  s->level = 3;
  // The object was active when the record was added, so the fields set since then count only after
  // this call. At level 3 two steps apply: health 100 · (1 + 2 · 0.2) = 140, damage 10 · (1 + 2 ·
  // 0.25) = 15, range and speed 0.1 a step.
  s->UpdateInfo();
  EXPECT_FLOAT_EQ(s->health, 140);
  EXPECT_FLOAT_EQ(s->dmg, 15);
  EXPECT_FLOAT_EQ(s->range, 6);
  EXPECT_FLOAT_EQ(s->movSpeed, 2.4f);
  // Level 1 truncates fractional base health.
  s->b_health = 10.5f;
  s->level = 1;
  s->UpdateInfo();
  EXPECT_FLOAT_EQ(s->health, 10);
}

TEST(StatsTest, PlayerTypesTakeTheirLevelFromTheProfileEnemiesDoNot) {
  test::TestEngine te;
  te.engine.profile().setInt("P3", 4);
  SceneObject* o = te.scene().createObject("u");
  // Kept inactive while the fields are filled, so that waking sees the id and the base health.
  o->setActive(false);
  auto* player = o->add<Stats>();
  player->id = 3;
  player->isPlayer = true;
  player->b_health = 100;
  o->setActive(true);  // wakes: UpdateInfo on creation
  EXPECT_EQ(player->level, 4);
  EXPECT_FLOAT_EQ(player->health, 160);

  SceneObject* e = te.scene().createObject("e");
  e->setActive(false);
  auto* enemy = e->add<Stats>();
  enemy->id = 3;
  enemy->level = 4;
  enemy->b_health = 100;
  enemy->b_dmg = 4;
  // Changed before the enemy wakes: had it read the profile under its id, it would come out at
  // level 9 with 260 health, not 160.
  te.engine.profile().setInt("P3", 9);
  e->setActive(true);
  EXPECT_EQ(enemy->level, 4);
  EXPECT_FLOAT_EQ(enemy->health, 160);
  EXPECT_FLOAT_EQ(enemy->dmg, 7);
}

TEST(StatsTest, CopyStatsLeavesEffectiveValuesAlone) {
  test::TestEngine te;
  auto* a = te.scene().createObject("a")->add<Stats>();
  auto* b = te.scene().createObject("b")->add<Stats>();
  b->Name = "Dragon";
  b->b_health = 500;
  b->price = 90;
  // Set by hand, with no base value behind it, so a copy that touched the effective health would
  // show.
  a->health = 7;
  a->copyStats(*b);
  EXPECT_EQ(a->Name, "Dragon");
  EXPECT_EQ(a->price, 90);
  EXPECT_FLOAT_EQ(a->health, 7);
}

TEST(GameCharactersTest, FirstRosterWinsAndSurvivesLoads) {
  test::TestEngine te;
  const char* scene = R"({"objects": [{"name": "Roster", "components": [{"type": "GameCharacters",
      "PlayerCharacters": [], "cardxLevel": [10, 20, 50]}]}]})";
  te.load(scene);
  GameCharacters* first = GameCharacters::instance;
  ASSERT_NE(first, nullptr);
  te.load(scene);  // the next scene brings its own copy
  te.frames(1);
  EXPECT_EQ(GameCharacters::instance, first);
  EXPECT_EQ(te.scene().findComponents<GameCharacters>().size(), 1u);
  // The list is indexed from level 1: level 1 reads the first entry, level 3 the third.
  EXPECT_EQ(first->cardsNeeded(1), 10);
  EXPECT_EQ(first->cardsNeeded(3), 50);
  EXPECT_EQ(first->cardsNeeded(12), 50) << "levels past the list use its last entry";
}

}  // namespace
}  // namespace cb
