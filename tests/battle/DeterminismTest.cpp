// Battles play the same with the indexed target search as with the literal walk over every unit,
// and the same twice over with one seed: campaign levels fought by the battle command in process,
// and a generated 500 against 500 battle, also with 1 worker thread against 4. Fights are cut short by a time limit and compared at
// that moment (outcome, kill counts, fight seconds, frames; for the generated battle also every
// unit's place, health and target).

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/BattleCommand.h"
#include "battle/Character.h"
#include "battle/ScaleBattle.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Workers.h"
#include "store/StoreTestSupport.h"

namespace cb {
namespace {

using Search = Character::TargetSearch;

/// Sets the units' target search for one scope; the game's default comes back after it.
struct SearchScope {
  explicit SearchScope(Search s) { Character::targetSearch = s; }
  ~SearchScope() { Character::targetSearch = Search::Indexed; }
};

/// Sets the worker threads for one scope; every core again after it.
struct ThreadsScope {
  explicit ThreadsScope(int n) { workers::setThreads(n); }
  ~ThreadsScope() { workers::setThreads(0); }
};

// ---- Campaign levels, through the battle command ----------------------------------------------

/// `castlebattle battle --level L --seed S --json` in this process, on a fresh profile, with the
/// fight cut at `maxSeconds`.
nlohmann::json campaignBattle(int level, unsigned seed, double maxSeconds, Search search) {
  test::ScratchDir dir;
  const std::string profile = (dir / "profile.sqlite3").string();
  std::vector<std::string> args = {"battle",       "--level",   std::to_string(level),
                                   "--seed",       std::to_string(seed), "--max-seconds",
                                   std::to_string(maxSeconds), "--profile", profile,
                                   "--json",       "--log-level", "error"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SearchScope scope(search);
  testing::internal::CaptureStdout();
  const int code = runBattleCommand(int(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0) << "level " << level << ": " << out;
  return nlohmann::json::parse(out, nullptr, false);
}

struct LevelCase {
  int level;
  unsigned seed;
  double maxSeconds;  // of fight; short enough for the sanitizer build, long enough for kills
};

class CampaignDeterminism : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CampaignDeterminism, IndexedSearchFightsTheLevelAsTheLiteralWalkAndTheSameTwice) {
  const LevelCase c = GetParam();
  const nlohmann::json indexed = campaignBattle(c.level, c.seed, c.maxSeconds, Search::Indexed);
  ASSERT_FALSE(indexed.is_discarded());
  // A battle where nobody fell compares nothing of the target choice.
  EXPECT_GT(indexed["enemiesKilled"].get<int>() + indexed["playersKilled"].get<int>(), 0) << indexed.dump();

  EXPECT_EQ(campaignBattle(c.level, c.seed, c.maxSeconds, Search::Indexed), indexed);
  EXPECT_EQ(campaignBattle(c.level, c.seed, c.maxSeconds, Search::Literal), indexed);
}

INSTANTIATE_TEST_SUITE_P(Levels, CampaignDeterminism,
                         ::testing::Values(LevelCase{0, 1, 20}, LevelCase{2, 5, 20}, LevelCase{5, 9, 20}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- A generated 500 against 500 battle (120 against 120 under the sanitizers) ---------------

/// How every unit stands, in creation order: place, heading, health and target.
struct Snapshot {
  ScaleBattle::Standing standing;
  std::vector<float> units;
  std::vector<std::string> targets;
  bool operator==(const Snapshot&) const = default;
};

// The literal walk costs every unit a look at every enemy each frame; the sanitizer build fights
// smaller armies so that the file runs in tens of seconds there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPerSide = 120;
#else
constexpr int kPerSide = 500;
#endif
constexpr float kGap = 4.f;            // front rows in reach: the fight starts at once
constexpr float kFightSeconds = 3.f;   // long enough for the first kills on both sides

Snapshot generatedBattle(unsigned seed, Search search, int threads) {
  SearchScope scope(search);
  ThreadsScope workersScope(threads);
  Engine engine(EngineOptions{true, seed, {}});
  ScaleBattleOptions o;
  o.perSide = kPerSide;
  o.gap = kGap;
  ScaleBattle battle(engine, o);
  battle.startFight();
  battle.runFor(kFightSeconds);

  Snapshot s;
  s.standing = battle.standing();
  for (const char* tag : {"Knight", "Enemy"})
    engine.scene().forEachWithTag(tag, [&s](SceneObject* u) {
      const glm::vec3 p = u->transform.position();
      const glm::vec3 f = u->transform.forward();
      const Character* c = u->get<Character>();
      s.units.insert(s.units.end(), {p.x, p.y, p.z, f.x, f.z, c ? c->lives : -1.f});
      const SceneObject* t = c ? c->currentTarget.get() : nullptr;
      s.targets.push_back(t ? t->path() : std::string());
    });
  return s;
}

void expectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.standing, b.standing) << a.standing.describe() << "\nagainst\n" << b.standing.describe();
  ASSERT_EQ(a.units.size(), b.units.size());
  std::size_t differing = 0, first = a.units.size();
  for (std::size_t i = 0; i < a.units.size(); ++i)
    if (std::memcmp(&a.units[i], &b.units[i], sizeof(float)) != 0 && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "unit values differ, the first at unit " << first / 6;
  EXPECT_EQ(a.targets, b.targets);
}

TEST(GeneratedBattleDeterminism, IndexedSearchPlaysAsTheLiteralWalkAndTheSameTwice) {
  const Snapshot indexed = generatedBattle(3, Search::Indexed, 1);
  // Units fell on both sides, so dead targets and new choices were part of what matched.
  EXPECT_GT(indexed.standing.enemiesKilled, 0) << indexed.standing.describe();
  EXPECT_GT(indexed.standing.playersKilled, 0) << indexed.standing.describe();
  expectSame(generatedBattle(3, Search::Indexed, 1), indexed);
  expectSame(generatedBattle(3, Search::Literal, 1), indexed);
}

TEST(GeneratedBattleDeterminism, FourWorkerThreadsPlayAsOne) {
  const Snapshot one = generatedBattle(4, Search::Indexed, 1);
  EXPECT_GT(one.standing.enemiesKilled + one.standing.playersKilled, 0) << one.standing.describe();
  expectSame(generatedBattle(4, Search::Indexed, 4), one);
  expectSame(generatedBattle(4, Search::Literal, 4), one);
}

TEST(GeneratedBattleDeterminism, ArmiesAreMixedAndFaceEachOtherWithCastlesBehind) {
  Engine engine(EngineOptions{true, 2, {}});
  ScaleBattleOptions o;
  o.perSide = 60;
  ScaleBattle battle(engine, o);
  const ScaleBattle::Standing s = battle.standing();
  EXPECT_EQ(s.playerUnits, 60);
  EXPECT_EQ(s.enemyUnits, 60);
  EXPECT_GT(s.playerCastleLives, 0.f);
  EXPECT_GT(s.enemyCastleLives, 0.f);
  EXPECT_FALSE(battle.decided());

  // Each army: melee, archers and wizards; the player's at negative z, the enemy's at positive z,
  // both castles of a side behind its army.
  const std::tuple<const char*, const char*, float> sides[] = {{"Knight", "Player Castle", -1.f},
                                                              {"Enemy", "Enemy Castle", 1.f}};
  for (const auto& [tag, castleTag, sign] : sides) {
    int melee = 0, archers = 0, wizards = 0;
    float nearest = 1e9f;
    engine.scene().forEachWithTag(tag, [&](SceneObject* u) {
      const Character* c = u->get<Character>();
      ASSERT_NE(c, nullptr);
      if (c->wizard)
        ++wizards;
      else if (c->castleStoppingDistance > 5.f)
        ++archers;
      else
        ++melee;
      const float z = u->transform.position().z * sign;
      EXPECT_GT(z, 0.f) << u->path();
      nearest = std::min(nearest, z);
    });
    EXPECT_GT(melee, archers) << tag;
    EXPECT_GT(archers, 0) << tag;
    EXPECT_GT(wizards, 0) << tag;
    EXPECT_NEAR(nearest, o.gap / 2.f, 0.5f) << tag;
    int castles = 0;
    engine.scene().forEachWithTag(castleTag, [&](SceneObject* c) {
      ++castles;
      EXPECT_GT(c->transform.position().z * sign, o.gap / 2.f + 5.f) << c->path();
    });
    EXPECT_EQ(castles, o.castlesPerSide) << castleTag;
  }

  // Pressed into the fight, they march toward each other.
  const float before = battle.standing().fightSeconds;
  battle.startFight();
  battle.runFor(1.f);
  EXPECT_GT(battle.standing().fightSeconds, before);
  float playerFront = -1e9f;
  engine.scene().forEachWithTag("Knight", [&](SceneObject* u) { playerFront = std::max(playerFront, u->transform.position().z); });
  EXPECT_GT(playerFront, -o.gap / 2.f + 1.f);
}

TEST(GeneratedBattleDeterminism, OptionsOutOfTheirLimitsAreRefusedWithTheirValues) {
  Engine engine;
  ScaleBattleOptions o;
  o.castlesPerSide = 0;
  try {
    ScaleBattle battle(engine, o);
    FAIL() << "castlesPerSide 0 was accepted";
  } catch (const ScaleBattleError& e) {
    EXPECT_NE(std::string(e.what()).find("castlesPerSide 0"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace cb
