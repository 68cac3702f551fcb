// The headless battle command end to end (the game binary on the real battle scene), and the
// battle scene's content.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/Castle.h"
#include "battle/CharacterManager.h"
#include "battle/EnemySpawner.h"
#include "battle/GameCharacters.h"
#include "battle/Manager.h"
#include "battle/Stats.h"
#include "platform/camera/ShotList.h"
#include "platform/camera/CameraDirector.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "progression/CharacterBtn.h"
#include "progression/Level.h"
#include "progression/LevelManager.h"
#include "progression/RewardBox.h"
#include "store/StoreTestSupport.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Tests the battle from two sides. The BattleCommand tests run the game binary as a child process,
// keep its exit code, standard output and standard error apart in an Outcome, and then open the
// profile it wrote to see what was credited. The BattleScene tests load the battle scene
// in-process and check its wiring, deck, roster and levels. Each command test has its own scratch
// folder and profile path, so no progress carries over between tests.
struct Outcome {
  int code = -1;
  std::string out;  // standard output only
  std::string err;
};

// Runs `castlebattle battle <args>`; its standard error goes to `errFile` and is read back.
Outcome battle(const std::string& args, const std::filesystem::path& errFile) {
  // The shell sends standard error to a file because popen reads only standard output. That keeps
  // the two apart, so a test can require that one of them is empty.
  const std::string cmd = std::string(CB_GAME_BINARY) + " battle " + args + " 2>" + errFile.string();
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
  const int status = pclose(p);
  // pclose returns a wait status, not an exit code. A process that was ended by a signal has no
  // exit code and keeps -1, which matches none of the codes expected here.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while (fgets(buf.data(), int(buf.size()), e)) r.err += buf.data();
    std::fclose(e);
  }
  return r;
}

// Requires success and exactly one line before parsing. The checks are EXPECT because ASSERT
// returns without a value and cannot be used in a function that returns one. Text that is not JSON
// makes parse throw, which fails the test.
nlohmann::json outcomeOf(const Outcome& r) {
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one JSON line expected:\n" << r.out;
  return nlohmann::json::parse(r.out);
}

class BattleCommand : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  // Built from dir, so it must stay declared after it. The file does not exist until something
  // saves to it, which is what makes a profile fresh.
  std::filesystem::path profile = dir / "profile.sqlite3";
  std::string with(const std::string& args) { return args + " --profile " + profile.string(); }
};

TEST_F(BattleCommand, FirstLevelOnAFreshProfileIsWonAndEveryRewardIsStored) {
  const nlohmann::json j = outcomeOf(battle(with("--level 0 --seed 1 --json"), dir / "stderr.txt"));
  for (const char* key : {"level", "victory", "defeat", "stars", "xpreward", "coinsreward", "enemiesKilled",
                          "playersKilled", "fightSeconds", "frames", "seed"})
    EXPECT_TRUE(j.contains(key)) << key;
  // Stops here on a defeat, since every credit checked below depends on the victory.
  ASSERT_TRUE(j["victory"].get<bool>()) << "the default deck should win the first level: " << j.dump();
  EXPECT_FALSE(j["defeat"].get<bool>());
  EXPECT_EQ(j["level"], 0);
  EXPECT_EQ(j["seed"], 1);
  EXPECT_EQ(j["xpreward"], 25);
  EXPECT_EQ(j["coinsreward"], 200);
  EXPECT_GT(j["enemiesKilled"].get<int>(), 0);
  EXPECT_GT(j["fightSeconds"].get<double>(), 0.0);

  // Opened only after the child process has exited, so it reads what the game saved. The default
  // of -1 tells a missing key from a stored 0.
  const ProfileStore store(profile);
  EXPECT_EQ(store.getInt("Coins", -1), 500 + 200);  // a fresh profile reads 500 coins
  EXPECT_EQ(store.getInt("Xp", -1), 25);
  EXPECT_EQ(store.getInt("Victories", -1), 1);
  EXPECT_EQ(store.getInt("VictoryChests", -1), 1);
  EXPECT_EQ(store.getInt("ulevels", -1), 2);
  EXPECT_EQ(store.getInt("levelRewarded0", -1), 1);
  const int stars = j["stars"].get<int>();
  EXPECT_EQ(store.getInt("levelStars0", -1), stars);
  EXPECT_GE(stars, 0);
  EXPECT_LE(stars, 3);

  // The one card reward: the level's experience worth of cards of one available type (on a fresh
  // profile only ids 0 to 7 are), on top of the one card every type starts with.
  std::vector<int> carded;
  for (const ProfileEntry& e : store.entries())
    if (e.key.rfind("CardsFound", 0) == 0) carded.push_back(std::stoi(e.key.substr(10)));
  ASSERT_EQ(carded.size(), 1u);
  EXPECT_LT(carded[0], 8);
  // The one starting card plus the level's 25 experience give 26.
  EXPECT_EQ(store.getInt("CardsFound" + std::to_string(carded[0]), -1), 1 + 25);
  EXPECT_EQ(store.getInt("uCard" + std::to_string(carded[0]), -1), 1);

  // The units it fielded are counted, and so are the enemies it killed.
  int spawned = 0, killed = 0;
  // Counts are stored per unit type, so the keys are summed over all types. std::get throws if an
  // entry holds something other than an int.
  for (const ProfileEntry& e : store.entries()) {
    if (e.key.rfind("Spawned", 0) == 0) spawned += std::get<int>(e.value);
    if (e.key.rfind("Killed", 0) == 0) killed += std::get<int>(e.value);
  }
  EXPECT_GT(spawned, 0);
  // Ties two separate records together: the kills stored per type must add up to the number the
  // command printed.
  EXPECT_EQ(killed, j["enemiesKilled"].get<int>());
}

TEST_F(BattleCommand, WithNothingPlacedTheLevelIsLostAndOnlyTheDefeatIsCredited) {
  const nlohmann::json j = outcomeOf(battle(with("--level 0 --seed 3 --deploy none --json"), dir / "stderr.txt"));
  ASSERT_TRUE(j["defeat"].get<bool>()) << j.dump();
  EXPECT_FALSE(j["victory"].get<bool>());
  // A lost battle can still report a star, here one. It is stored below as the level's result,
  // although the level is not marked as rewarded.
  EXPECT_EQ(j["stars"], 1);
  EXPECT_EQ(j["enemiesKilled"], 0);
  EXPECT_EQ(j["playersKilled"], 0);

  const ProfileStore store(profile);
  // The defeat pays 50 on top of the 500 a fresh profile starts with, so 550 is stored.
  EXPECT_EQ(store.getInt("Coins", -1), 500 + 50);
  EXPECT_EQ(store.getInt("Xp", -1), 10);
  EXPECT_EQ(store.getInt("levelStars0", -1), 1);
  // Checks with hasKey instead of reading a default, so a key written with the value 0 would also
  // be caught.
  for (const char* absent : {"Victories", "VictoryChests", "ulevels", "levelRewarded0"})
    EXPECT_FALSE(store.hasKey(absent)) << absent;
}

TEST_F(BattleCommand, TheSameSeedGivesTheSameBattle) {
  // Two runs side by side, each on a fresh profile of its own.
  const auto once = [&](const std::string& name) {
    // Each run gets its own profile and error file. With a shared profile the second battle would
    // start from the first one's rewards, and the two runs would write over each other.
    return battle("--level 1 --seed 7 --json --profile " + (dir / (name + ".sqlite3")).string(), dir / (name + ".txt"));
  };
  // One run goes on another thread while this one does the second. first.get() then waits for it,
  // so both processes have ended before anything is compared.
  auto first = std::async(std::launch::async, once, "a");
  const Outcome second = once("b");
  const nlohmann::json a = outcomeOf(first.get());
  const nlohmann::json b = outcomeOf(second);
  // The JSON holds the frame count and the fight time as well as the result, so the two battles
  // must match in timing too.
  EXPECT_EQ(a, b);
  EXPECT_EQ(ProfileStore(dir / "a.sqlite3").entries(), ProfileStore(dir / "b.sqlite3").entries());
}

TEST_F(BattleCommand, AnInputScriptDeploysAndStartsTheFightItself) {
  // Two knights placed by hand on the player's side, then the fight button; the fight is cut
  // short by the time limit.
  const auto script = dir / "deploy.json";
  std::FILE* f = std::fopen(script.c_str(), "w");
  // The order matters: the first click picks the unit, the next two place it on the field, and the
  // fight button appears only after a first placement. The events start at 9 s, when the opening
  // shots of about 7 s are over.
  std::fputs(R"({"events": [
      {"time": 9.0, "clickOn": "/Canvas/Character panel/Character buttons/Unit button 0"},
      {"time": 9.5, "click": [600, 420]},
      {"time": 10.0, "click": [680, 420]},
      {"time": 10.5, "clickOn": "Fight button"}]})",
             f);
  std::fclose(f);
  const nlohmann::json j = outcomeOf(
      battle(with("--level 0 --seed 1 --deploy none --max-seconds 3 --json --input " + script.string()),
             dir / "stderr.txt"));
  EXPECT_NEAR(j["fightSeconds"].get<double>(), 3.0, 0.05);
  const ProfileStore store(profile);
  // Id 0 is the type behind the first button. The total over all types below is also 2, so these
  // two knights are everything that was placed.
  EXPECT_EQ(store.getInt("Spawned0", 0), 2) << "both clicks placed a knight";
  int spawned = 0;
  for (const ProfileEntry& e : store.entries())
    if (e.key.rfind("Spawned", 0) == 0) spawned += std::get<int>(e.value);
  EXPECT_EQ(spawned, 2) << "nothing else was placed";
}

TEST_F(BattleCommand, TheTimeLimitEndsAnUndecidedBattleWithoutEndCredits) {
  const nlohmann::json j = outcomeOf(battle(with("--level 0 --seed 1 --max-seconds 5 --json"), dir / "stderr.txt"));
  EXPECT_FALSE(j["victory"].get<bool>());
  EXPECT_FALSE(j["defeat"].get<bool>());
  EXPECT_NEAR(j["fightSeconds"].get<double>(), 5.0, 0.05);
  const ProfileStore store(profile);
  // Even Coins is missing: the 500 a fresh profile reads is a default that has not been written.
  // The run stored no reward, no victory and no stars.
  for (const char* absent : {"Coins", "Xp", "Victories", "levelStars0"}) EXPECT_FALSE(store.hasKey(absent)) << absent;
}

TEST_F(BattleCommand, BadArgumentsExitWithTwoAndOneLineAndLeaveTheProfileAlone) {
  {
    ProfileStore store(profile);
    store.setInt("Coins", 1234);
    store.save();
  }
  const auto script = dir / "broken.json";
  std::FILE* f = std::fopen(script.c_str(), "w");
  // The file is valid JSON, but its event asks for an action that input scripts do not know, so
  // the error comes from the script's content and not from its syntax.
  std::fputs("{\"events\": [{\"frame\": 0, \"jump\": true}]}", f);
  std::fclose(f);
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"--seed 1", "--level"},
      {"--level -1", "--level"},
      {"--level 999", "not in the campaign"},
      {"--level x", "--level"},
      {"--level 0 --deploy sideways", "--deploy"},
      {"--level 0 --max-seconds 0", "--max-seconds"},
      {"--level 0 --max-seconds nan", "--max-seconds"},
      {"--level 0 --max-seconds inf", "--max-seconds"},
      {"--level 0 --max-seconds 1e18", "--max-seconds"},
      {"--level 0 --input " + (dir / "missing.json").string(), "--input"},
      {"--level 0 --input " + script.string(), "--input"},
      {"--level 0 --bogus", "--bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = battle(with(c.args), dir / "stderr.txt");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // Counts newlines, so a usage text or a second message after the error would fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const ProfileStore store(profile);
  // One entry with its old value shows that the rejected runs neither changed the profile nor
  // added to it.
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.getInt("Coins"), 1234);
}

TEST_F(BattleCommand, AShortOrMissingSceneTableIsReportedAsAFailure) {
  // The cast gives both list elements the type const char*, which the loop needs to deduce its
  // list. A null entry stands for a content folder without a table file.
  for (const char* table : {R"({"scenes": ["scenes/a.json"]})", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(table ? table : "no table");
    const auto assets = dir / (table ? "short" : "none");
    std::filesystem::create_directories(assets / "scenes");
    // In the null case the scenes folder exists but stays empty, and the message then counts 0
    // scenes instead of 1.
    if (table) test::writeFile(assets / "scenes" / "table.json", table);
    const Outcome r = battle(with("--level 0 --assets " + assets.string()), dir / "stderr.txt");
    // Exit code 1 marks content that cannot be used, as opposed to 2 for bad arguments.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::string("the scene table (scenes/table.json in the content folder) has ") +
                         (table ? "1 scenes" : "0 scenes")),
              std::string::npos)
        << r.err;
  }
}

TEST_F(BattleCommand, ALevelOutOfRangeNamesTheCampaignsLevels) {
  // With 30 levels the ids run from 0 to 29, so 30 is the first one outside the campaign.
  const Outcome r = battle(with("--level 30"), dir / "stderr.txt");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("0 to 29"), std::string::npos) << r.err;
}

// ---- The battle scene's content ----------------------------------------------------------------

class BattleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene 3 in the scene table is the battle. A failed ASSERT in SetUp keeps the test body from
    // running, so the tests can use manager and deployment without checking them again.
    ASSERT_TRUE(te.engine.scenes().loadNow(3)) << "assets/scenes/battle.json does not load";
    SceneObject* m = te.scene().find("Manager");
    ASSERT_NE(m, nullptr);
    manager = m->get<Manager>();
    deployment = m->get<CharacterManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(deployment, nullptr);
  }

  /// Every object under `root` (itself included), active or not.
  static void walk(SceneObject& root, const std::function<void(SceneObject&)>& visit) {
    // Visits the parent before its children and never looks at the active flag. That matters
    // because the levels are inactive while the tests inspect them.
    visit(root);
    for (SceneObject* c : root.children()) walk(*c, visit);
  }

  test::TestEngine te;
  Manager* manager = nullptr;
  CharacterManager* deployment = nullptr;
};

TEST_F(BattleScene, HasTheObjectsTheBattleFindsByName) {
  for (const char* name : {"Game panel", "Character panel", "Character buttons", "Player castle strength bar",
                           "Mission", "gold text", "gold warning", "GameCharacters", "SpawnArea"})
    EXPECT_NE(te.scene().find(name), nullptr) << name;
  const SceneObject* ground = te.scene().findWithTag("Battle ground");
  ASSERT_NE(ground, nullptr);
  glm::vec3 lo, hi;
  ground->get<BoxCollider>()->worldBounds(lo, hi);
  // The bounds are in world space, so any scale on the ground object is included in the 150 units.
  EXPECT_GE(hi.x - lo.x, 150.f);
  EXPECT_GE(hi.z - lo.z, 150.f);

  // Every reference the battle uses is wired.
  EXPECT_TRUE(manager->GameOverMenu && manager->VictoryMenu && manager->RewardsPanel && manager->VictoryBtns);
  EXPECT_TRUE(manager->_rewardBox && manager->_FadeBox && manager->_Tutorial && manager->_tutorialFade);
  EXPECT_TRUE(manager->blendlist && manager->vCam1 && manager->vCam2 && manager->cam && manager->pausecam);
  EXPECT_TRUE(manager->CamJoystick && manager->Minimap && manager->pauseDialogue && manager->SpawnArea);
  EXPECT_TRUE(manager->timerText && manager->LevelnumText && manager->xprewardText && manager->coinsrewardText);
  EXPECT_TRUE(manager->playerHealthBar && manager->enemyHealthBar && manager->missionText);
  EXPECT_EQ(manager->trophies.size(), 3u);
  EXPECT_EQ(manager->_rewardBox->mRewardType, RewardBox::RewardType::card);
  EXPECT_TRUE(manager->_rewardBox->OkBtn && manager->_rewardBox->CharacterCard && manager->_rewardBox->FillBar);
  // The pause camera and the opening shots must start inactive, so that neither takes over the
  // view as soon as the scene loads.
  EXPECT_FALSE(manager->pausecam->isActive());
  EXPECT_FALSE(manager->blendlist->isActive());

  // The opening shows the field for about seven seconds.
  const auto* opening = manager->blendlist->get<ShotList>();
  ASSERT_NE(opening, nullptr);
  float seconds = 0;
  // Each shot counts both the time it holds and the time it blends, so the sum is the length of
  // the whole opening. Anything from 6 to 8 s passes.
  for (const Shot& s : opening->steps) seconds += s.hold + s.blend;
  EXPECT_NEAR(seconds, 7.f, 1.f);
  const SceneObject* main = te.scene().findWithTag("MainCamera");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->get<CameraDirector>(), nullptr);
  // Keeps the camera moving even when the game's time scale is 0.
  EXPECT_TRUE(main->get<CameraDirector>()->ignoreTimeScale);
}

TEST_F(BattleScene, DeckButtonsEachPickTheirSlot) {
  ASSERT_FALSE(deployment->Deck_cards.empty());
  ASSERT_TRUE(deployment->startBtn);
  EXPECT_FALSE(deployment->startBtn->isActive()) << "the fight button shows after the first placement";
  for (std::size_t i = 0; i < deployment->Deck_cards.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(deployment->Deck_cards[i]);
    const SceneObject& b = deployment->Deck_cards[i]->object();
    EXPECT_NE(b.get<Stats>(), nullptr);
    EXPECT_NE(b.get<Outline>(), nullptr);
    EXPECT_TRUE(deployment->Deck_cards[i]->StatsOBJ && deployment->Deck_cards[i]->LevelText);
    const Button* button = b.get<Button>();
    ASSERT_NE(button, nullptr);
    // Exactly one binding, so that a click picks one unit. A second would call something else on
    // the same click.
    ASSERT_EQ(button->onClick.bindings.size(), 1u);
    EXPECT_EQ(button->onClick.bindings[0].method, "selectUnit");
    // The argument must equal the button's place in the deck. With a wrong number a click would
    // select another slot's unit.
    EXPECT_EQ(std::get<int>(button->onClick.bindings[0].argument), int(i));
  }
}

TEST_F(BattleScene, TheRosterHasItsAlwaysAvailableAndItsLockedTypes) {
  const GameCharacters* roster = GameCharacters::instance;
  ASSERT_NE(roster, nullptr);
  // Ids 0 to 7 are available from the start, so a count of at least 12 leaves four or more types
  // to unlock.
  ASSERT_GE(roster->count(), 12);
  EXPECT_FALSE(roster->cardxLevel.empty());
  std::set<std::string> names;
  std::set<int> prices;
  bool dragonLocked = false;
  for (int id = 0; id < roster->count(); ++id) {
    SCOPED_TRACE(id);
    const Stats* s = roster->templateStats(id);
    ASSERT_NE(s, nullptr);
    // Templates are looked up by position, while the profile stores counts by id. The two must
    // agree, or progress would be credited to another type.
    EXPECT_EQ(s->id, id);
    EXPECT_TRUE(s->isPlayer);
    EXPECT_GT(s->price, 0);
    EXPECT_FALSE(s->avatar.empty());
    // insert reports false in second when the name is already in the set, so each name may occur
    // once.
    EXPECT_TRUE(names.insert(s->Name).second) << "two unit types named " << s->Name;
    // The flag starts false and is set only on a match, so a roster without any Dragon fails the
    // check after the loop as well.
    if (s->Name == "Dragon") dragonLocked = id >= 8;
  }
  EXPECT_TRUE(dragonLocked) << "a locked unit type (id 8 or more) named Dragon";
}

TEST_F(BattleScene, EveryLevelHasItsArmyAndCastlesOfBothSides) {
  ASSERT_GE(manager->Levels.size(), 30u);
  int withWaves = 0;
  for (std::size_t i = 0; i < manager->Levels.size(); ++i) {
    SCOPED_TRACE("level id " + std::to_string(i));
    ASSERT_TRUE(manager->Levels[i]);
    SceneObject& level = *manager->Levels[i];
    EXPECT_FALSE(level.isActive()) << "levels wait inactive until the battle picks one";
    EXPECT_NE(level.get<Level>(), nullptr);
    // A side may have several castles, so their lives are added up, and it is the total that must
    // be 500.
    float player = 0, enemy = 0;
    int enemies = 0, spawners = 0, spawnPoints = 0;
    walk(level, [&](SceneObject& o) {
      // Needs both the Castle component and the side's tag: an object with only one of them adds
      // nothing to the totals. The player's castles must stand at negative z and the enemy's at
      // positive z.
      if (const Castle* c = o.get<Castle>()) {
        if (o.hasTag("Player Castle")) {
          player += c->lives;
          EXPECT_LT(o.transform.position().z, 0.f) << o.name;
        }
        if (o.hasTag("Enemy Castle")) {
          enemy += c->lives;
          EXPECT_GT(o.transform.position().z, 0.f) << o.name;
        }
      }
      // The tag alone is not enough; only objects that also carry Stats are counted as units.
      if (o.hasTag("Enemy") && o.get<Stats>()) {
        ++enemies;
        EXPECT_GT(o.transform.position().z, 0.f) << o.name << " stands on the player's half";
        EXPECT_FALSE(o.get<Stats>()->isPlayer);
      }
      if (o.get<EnemySpawner>()) ++spawners;
      if (o.hasTag("Enemy spawn position")) ++spawnPoints;
    });
    EXPECT_FLOAT_EQ(player, 500.f);
    EXPECT_FLOAT_EQ(enemy, 500.f);
    EXPECT_GT(enemies, 0);
    // Spawn positions are required only in levels that have a spawner, since waves need somewhere
    // to appear.
    if (spawners) {
      ++withWaves;
      EXPECT_GT(spawnPoints, 0);
    }
  }
  // At least one level must have waves. Otherwise the check inside the loop would never have run.
  EXPECT_GT(withWaves, 0);
}

TEST_F(BattleScene, EnemyArmiesGrowAndGetStrongerLevelByLevel) {
  // Starting at 0 gold means that even the first level needs an army worth something.
  int lastGold = 0, lastLevel = 1;
  for (std::size_t i = 0; i < manager->Levels.size(); ++i) {
    SCOPED_TRACE("level id " + std::to_string(i));
    int gold = 0, unitLevel = 1;
    walk(*manager->Levels[i], [&](SceneObject& o) {
      if (const Stats* s = o.get<Stats>(); s && o.hasTag("Enemy")) {
        // The army's size is measured as the summed price of its units, so a few costly units can
        // outweigh many cheap ones.
        gold += s->price;
        unitLevel = std::max(unitLevel, s->level);
      }
    });
    // The gold must rise strictly from level to level, while the highest unit level may stay the
    // same but never drop. Gold of 300, 300 would fail, unit levels of 2, 2 would pass.
    EXPECT_GT(gold, lastGold);
    EXPECT_GE(unitLevel, lastLevel);
    lastGold = gold;
    lastLevel = unitLevel;
  }
  // Since the unit level may stay flat, a campaign with only level 1 enemies would pass the loop.
  // This requires a rise somewhere.
  EXPECT_GT(lastLevel, 1);
}

}  // namespace
}  // namespace cb
