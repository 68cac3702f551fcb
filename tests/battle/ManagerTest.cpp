// The battle flow: the start-up, the opening, the clock and bars, victory and
// defeat with what they credit to the profile, pause, surrender and the scene
// changes of the end screens.

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "battle/Castle.h"
#include "battle/CharacterManager.h"
#include "battle/Manager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/GuiDrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/BattleRecord.h"
#include "progression/LevelManager.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardTestSupport.h"
#include "store/StoreTestSupport.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// ---- A small battle scene ---------------------------------------------------------------------

std::string castle(const std::string& name, const std::string& tag, int lives) {
  // The name and tag go into the JSON text unescaped, so quotes or backslashes in them would break
  // the scene.
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "components": [{"type": "Castle", "lives": )" +
         std::to_string(lives) + "}]}";
}
// The price is what the start-up adds to the player's gold, so a level holding Orc at 30 and Troll
// at 45 gives 75.
std::string enemy(const std::string& name, int price) {
  return R"({"name": ")" + name + R"(", "tag": "Enemy", "components": [{"type": "Stats", "price": )" +
         std::to_string(price) + "}]}";
}
// Two sibling objects without brackets around them, so the text can be dropped into a "children"
// list and continued with a comma and more objects. Both castles have 500 lives, the amount at
// which the castle bars show full.
const std::string kBothCastles = castle("Player castle", "Player Castle", 500) + "," +
                                 castle("Enemy castle", "Enemy Castle", 500);

// Describes one battle for battleScene(). Tests fill it with designated initializers, which must
// name the fields in the order they are declared here, so reordering them breaks the calls below.
struct Battle {
  // Level i becomes the object "Level i" and entry i of the Manager's Levels list.
  int levels = 1;
  // Also becomes LevelManager::LevelId in BattleFlow::load(). It may lie outside 0 to levels - 1,
  // and then no level gets the `level` text.
  int levelId = 0;
  std::string level = kBothCastles;  ///< Children of the chosen level.
  int knights = 0;                   ///< Living player units on the field.
  // Appended directly behind the last field of the Manager, so a non-empty text has to begin with
  // a comma.
  std::string managerFields;         ///< Extra Manager fields.
  /// The deployment on the Manager object: none, after the Manager, or before it.
  enum class Deployment { None, After, Before } deployment = Deployment::None;
  // Written to the scene only when a deployment is asked for. The default of 999 differs from the
  // army sum the tests expect, so a gold of 75 shows that the start-up replaced it.
  int startGold = 999;
};

// Builds the whole scene as JSON text. The pieces are joined by hand: those that follow another
// object or field carry their own leading comma, so a new piece needs one too.
std::string battleScene(const Battle& b) {
  // Gives a field holding a scene path, for example , "cam": "@/Cam". The comma in front means it
  // cannot be the first field of a component.
  auto ref = [](const char* field, const std::string& path) { return std::string(", \"") + field + "\": \"@/" + path + "\""; };
  std::string levels, levelRefs;
  for (int i = 0; i < b.levels; ++i) {
    const std::string n = std::to_string(i);
    // Every other level has a costly army of its own, which must not count toward the gold.
    const std::string content = i == b.levelId ? b.level : kBothCastles + "," + enemy("Other army " + n, 1000);
    // The kill target is the index plus 3, so Level 0 asks for 3 and Level 1 for 4, and a mix-up
    // of levels shows in the number. Levels start inactive so that a test can see which one the
    // start-up switched on.
    levels += R"(,{"name": "Level )" + n + R"(", "active": false, "components": [{"type": "Level", "TargetKills": )" +
              std::to_string(i + 3) + R"(}], "children": [)" + content + "]}";
    // These stand alone in an array, so the comma goes between entries and not before the first
    // one.
    levelRefs += std::string(i ? "," : "") + "\"@/Level " + n + "\"";
  }
  std::string knights;
  // A knight is a bare object with the tag "Knight" and no components. That is enough for the
  // stars, the balance bar and the spectator switch, which these tests drive by the number of
  // tagged objects.
  for (int i = 0; i < b.knights; ++i) knights += R"(,{"name": "Knight )" + std::to_string(i) + R"(", "tag": "Knight"})";

  // GamePanel and missionPanel are left out on purpose of these references: the start-up has to
  // find those objects in the scene itself, which the tests check. characterButtons is left out
  // too, unless a test passes it in managerFields.
  std::string manager = R"({"type": "Manager", "Levels": [)" + levelRefs + "]" + ref("GameOverMenu", "Game over") +
                        ref("VictoryMenu", "Victory") + ref("RewardsPanel", "Rewards") +
                        ref("VictoryBtns", "Victory buttons") +
                        R"(, "trophies": ["@/Trophy 0", "@/Trophy 1", "@/Trophy 2"])" +
                        ref("coinsrewardText", "Coins text") + ref("xprewardText", "Xp text") +
                        ref("timerText", "Timer") + ref("LevelnumText", "Level number") +
                        ref("enemiesKilledText", "Enemies killed") + ref("playersKilledText", "Players killed") +
                        ref("_rewardBox", "Reward box") + ref("vCam1", "Deploy cam") + ref("vCam2", "Fight cam") +
                        ref("enemyHealthBar", "Enemy bar") + ref("playerHealthBar", "Player bar") + ref("cam", "Cam") +
                        ref("pausecam", "Pause cam") + ref("CamJoystick", "Cam joystick") +
                        ref("blendlist", "Blend list") + ref("_FadeBox", "Fade box") + ref("_Tutorial", "Tutorial") +
                        ref("_tutorialFade", "Tutorial fade") + ref("pauseDialogue", "Pause dialogue") +
                        ref("SpawnArea", "Spawn area") + ref("Minimap", "Minimap") +
                        ref("showHideUnitsButton", "Units button") + ref("showHideMinimapButton", "Minimap button") +
                        b.managerFields + "}";
  const std::string deployment = R"({"type": "CharacterManager", "startGold": )" + std::to_string(b.startGold) + "}";
  // The order of the two components matters because both set up the gold on their first frame; the
  // start-up test runs the two orders and expects the same gold.
  std::string components = manager;
  if (b.deployment == Battle::Deployment::After) components = manager + "," + deployment;
  if (b.deployment == Battle::Deployment::Before) components = deployment + "," + manager;

  auto text = [](const char* n) { return std::string(R"(,{"name": ")") + n + R"(", "components": [{"type": "Text"}]})"; };
  auto image = [](const char* n) { return std::string(R"(,{"name": ")") + n + R"(", "components": [{"type": "Image"}]})"; };
  auto plain = [](const char* n, bool active) {
    return std::string(R"(,{"name": ")") + n + R"(", "active": )" + (active ? "true" : "false") + "}";
  };
  auto vcam = [](const char* n) {
    // Both cameras begin at priority 10, so the raise to 20 at the hand-over and at the start of
    // the fight can be seen.
    return std::string(R"(,{"name": ")") + n + R"(", "components": [{"type": "VirtualCamera", "priority": 10}]})";
  };
  auto button = [](const char* n) {
    // The label is a child with a Text because the toggles write "+" or "-" there, and the tests
    // read it as "Units button/Label".
    return std::string(R"(,{"name": ")") + n + R"(", "children": [{"name": "Label", "components": [{"type": "Text"}]}]})";
  };
  // The Manager is the first object and has no comma before it. The reward box comes last, and its
  // text has no comma of its own, which is why one is added after the knights.
  return R"({"objects": [{"name": "Manager", "components": [)" + components + "]}" + plain("Game panel", true) +
         plain("Character panel", true) + plain("Character buttons", true) + image("Player castle strength bar") +
         image("Enemy bar") + image("Player bar") +
         R"(,{"name": "Mission", "children": [{"name": "Text", "components": [{"type": "Text", "text": "Destroy the enemy castle."}]}]})" +
         plain("Game over", false) + plain("Victory", false) + plain("Rewards", false) +
         plain("Victory buttons", false) + plain("Trophy 0", false) + plain("Trophy 1", false) +
         plain("Trophy 2", false) + text("Coins text") + text("Xp text") + text("Timer") + text("Level number") +
         text("Enemies killed") + text("Players killed") + plain("Cam", true) + plain("Pause cam", false) +
         plain("Cam joystick", true) + plain("Blend list", false) + plain("Fade box", true) +
         plain("Tutorial", false) + plain("Tutorial fade", false) + plain("Pause dialogue", false) +
         plain("Spawn area", true) + plain("Minimap", false) + vcam("Deploy cam") + vcam("Fight cam") +
         button("Units button") + button("Minimap button") + levels + knights + "," +
         test::rewardBoxJson("Reward box", int(RewardBox::RewardType::card)) + "]}";
}

// Holds one engine at a time. A test may call load() repeatedly to play several cases, but
// references from obj(), manager() or store() die with the engine of the earlier load.
class BattleFlow : public ::testing::Test {
 protected:
  std::optional<test::TestEngine> te;

  // LevelId is static and outlives the engine, so a level chosen here would otherwise carry over
  // into the next test.
  void TearDown() override { LevelManager::LevelId = 0; }

  // Prepares a battle without running its first frame. Tests use that gap to write profile keys or
  // leave old battle state behind, then call frames(1) for the start-up. Keys written before
  // load() would go to the engine being replaced.
  void load(const Battle& b, unsigned seed = 1) {
    // emplace destroys the old engine before it makes the new one, so two never exist side by
    // side.
    te.emplace(seed);
    // Set before the first frame, in which the Manager picks the level to activate from it.
    LevelManager::LevelId = b.levelId;
    // Ten unit types, numbered 0 to 9. The reward box draws its card from them, and 8 and 9 are
    // locked in a fresh profile.
    test::makeRoster(te->scene(), 10);
    te->load(battleScene(b));
  }
  Scene& scene() { return te->scene(); }
  ProfileStore& store() { return te->engine.profile(); }
  SceneObject& obj(const std::string& name) {
    // The second argument lets the search find inactive objects too, which most menus, trophies
    // and levels are at first.
    SceneObject* o = scene().findByPath("/" + name, true);
    // Throwing with the name makes a mistyped path fail the test readably, where a null reference
    // would crash it.
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  Manager& manager() { return *obj("Manager").get<Manager>(); }
  std::string text(const std::string& name) { return obj(name).get<Text>()->text; }
  RewardBox& box() { return *obj("Reward box").get<RewardBox>(); }
  void run(float seconds) { te->run(seconds); }
  void frames(int n) { te->frames(n); }

  void fell(const std::string& castleName) {
    // Sets the lives directly and tells nobody. The Manager notices on its next frame, so a caller
    // must run at least one before it looks at the outcome. The path is built from LevelId, so
    // only castles of the chosen level can be felled.
    obj("Level " + std::to_string(LevelManager::LevelId) + "/" + castleName).get<Castle>()->lives = 0;
  }
  /// Runs until the reward box offers OK, presses it, and returns the card it handed out.
  int takeRewardBox() {
    // Gives up after 1200 frames, so a box that does not open fails the check below and does not
    // hang the run.
    for (int f = 0; f < 60 * 20 && !(obj("Reward box").isActive() && obj("Reward box/OK").isActive()); ++f)
      frames(1);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
    // return void.
    EXPECT_TRUE(obj("Reward box/OK").isActive()) << "the reward box offered OK";
    const int card = box().cardId;
    box().OK();
    return card;
  }
  int read(const keys::IntKey& k) { return k.read(store()); }
  // Tells a key that was never written from one that holds its default, which read() cannot: coins
  // read as 500 in a fresh profile though nothing is stored.
  bool has(const keys::IntKey& k) { return k.present(store()); }
};

// ---- Battle start ---------------------------------------------------------------------------

TEST_F(BattleFlow, RewardsFollowTheLevelIndex) {
  struct Case {
    int id, xp, coins;
  };
  // The ids sit around the steps of the tables: experience rises from 265 to 300 between levels 6
  // and 7 and is still 300 at 45, while the coins are equal at 6 and 7 and higher at 10, 25 and
  // 45.
  for (Case c : {Case{0, 25, 200}, Case{2, 65, 1000}, Case{6, 265, 5000}, Case{7, 300, 5000}, Case{10, 300, 10000},
                 Case{25, 300, 15000}, Case{45, 300, 25000}}) {
    SCOPED_TRACE(c.id);
    // One level more than the index makes the chosen level exist; it is the last one in each case.
    load({.levels = c.id + 1, .levelId = c.id});
    frames(1);
    EXPECT_EQ(manager().xpreward, c.xp);
    EXPECT_EQ(manager().coinsreward, c.coins);
    // Players see levels counted from 1, so index 0 shows "1".
    EXPECT_EQ(text("Level number"), std::to_string(c.id + 1));
  }
}

TEST_F(BattleFlow, StartUpActivatesTheLevelTakesTheGoldFromItsArmyAndResetsTheBattleState) {
  for (auto order : {Battle::Deployment::After, Battle::Deployment::Before}) {
    SCOPED_TRACE(order == Battle::Deployment::After ? "deployment after the Manager" : "deployment before it");
    // The expected gold is 30 + 45 = 75. The Banner carries the enemy tag but no Stats, so it must
    // add nothing, and the two other levels hold armies worth 1000 each that would show at once in
    // the sum.
    load({.levels = 3,
          .levelId = 1,
          .level = kBothCastles + "," + enemy("Orc", 30) + "," + enemy("Troll", 45) +
                   R"(,{"name": "Banner", "tag": "Enemy"})",
          .deployment = order,
          .startGold = 999});
    // Left over from an earlier battle.
    Manager::canStart = Manager::victory = Manager::gameOver = true;
    Manager::enemiesKilled = 4;
    Manager::playersKilled = 2;
    // A pause left behind by an earlier battle. The start-up has to run and put the scale back to
    // 1 even though game time stands still.
    Time::setTimeScale(0.f);
    frames(1);
    EXPECT_EQ(CharacterManager::gold, 75) << "the level's own army, whichever first frame ran last";
    // The deployment's own field is overwritten as well, so its 999 cannot come back through a
    // later read of startGold.
    EXPECT_EQ(obj("Manager").get<CharacterManager>()->startGold, 75);
    EXPECT_TRUE(obj("Level 1").isActive());
    EXPECT_FALSE(obj("Level 0").isActive());
    EXPECT_FALSE(obj("Level 2").isActive());
    EXPECT_EQ(manager().killEnemies, 4) << "the level's TargetKills";
    EXPECT_FALSE(Manager::canStart);
    EXPECT_FALSE(Manager::victory);
    EXPECT_FALSE(Manager::gameOver);
    EXPECT_EQ(Manager::enemiesKilled, 0);
    EXPECT_EQ(Manager::playersKilled, 0);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(manager().GamePanel.get(), &obj("Game panel"));
    EXPECT_EQ(manager().characterButtons.get(), &obj("Character panel"));
    // Levels 0 and 2 have castles of 500 lives too; a sum over inactive levels would give 1500.
    EXPECT_EQ(manager().playerCastleStrength, 500.f);
    EXPECT_EQ(manager().enemyCastleStrength, 500.f);
    EXPECT_EQ(text("Enemies killed"), "0");
    // Waves that arrive later add nothing.
    SceneObject* late = scene().createObject("Reinforcement");
    // With its price of 500 the latecomer would lift the gold to 575 if the army were counted
    // again.
    late->setTag("Enemy");
    late->add<Stats>()->price = 500;
    frames(5);
    EXPECT_EQ(CharacterManager::gold, 75);
  }
}

TEST_F(BattleFlow, MissionPanelShowsTheTargetsOfALevelThatIsNotAboutCastles) {
  struct Case {
    const char* fields;
    const char* shown;
  };
  // Two targets are listed with dashes on separate lines, a single one stands as a plain sentence,
  // and a castle level keeps the text already in the scene. The 3 kills are Level 0's TargetKills.
  for (Case c : {Case{R"(, "destroyCastle": false, "timeSeconds": 90)",
                      "- Kill 3 enemies. \n- Battle at least 90 seconds."},
                 Case{R"(, "destroyCastle": false)", "Kill 3 enemies."},
                 Case{"", "Destroy the enemy castle."}}) {
    SCOPED_TRACE(c.fields);
    load({.managerFields = c.fields});
    frames(1);
    EXPECT_EQ(text("Mission/Text"), c.shown);
    // mission() is empty for a castle level, although the panel still shows its sentence.
    EXPECT_EQ(manager().mission(), std::string(c.fields).empty() ? "" : c.shown);
    EXPECT_EQ(manager().missionPanel.get(), &obj("Mission"));
    obj("Mission").setActive(false);  // closed by the player
    manager().openMissionPanel();
    EXPECT_TRUE(obj("Mission").isActive());
    // Reaching the targets ends nothing.
    Manager::enemiesKilled = 10;
    // Ten kills against a target of 3 and 100 seconds against 90 pass both targets, while both
    // castles still stand.
    manager().StartFight();
    run(100.f);
    EXPECT_FALSE(Manager::victory);
    EXPECT_FALSE(Manager::gameOver);
  }
}

TEST_F(BattleFlow, ALevelIdWithoutALevelRunsNoBattleAndCreditsNothing) {
  // With two levels, 2 is the first index past the end and -1 lies below the start.
  for (int id : {2, -1}) {
    SCOPED_TRACE(id);
    load({.levels = 2, .levelId = id});
    frames(1);
    // No chosen level also means no castles, which in a real level decides the battle on the first
    // frame. Here it must not count as a win or a loss, even after ten seconds.
    run(10.f);
    EXPECT_FALSE(Manager::victory);
    EXPECT_FALSE(Manager::gameOver);
    EXPECT_FALSE(obj("Victory").isActive());
    EXPECT_FALSE(obj("Game over").isActive());
    EXPECT_TRUE(store().entries().empty());
  }
}

// ---- Opening -----------------------------------------------------------------------------------

TEST_F(BattleFlow, OpeningShowsTheFieldThenHandsOverToTheDeployment) {
  // The deployment is needed here because it is what hides "Character buttons" before the opening
  // shows them again.
  load({.deployment = Battle::Deployment::After});
  frames(1);
  EXPECT_TRUE(obj("Blend list").isActive());
  EXPECT_FALSE(obj("Cam joystick").isActive());
  EXPECT_FALSE(obj("Character buttons").isActive()) << "the deployment hides its unit list at first";
  // The waits add up: the fade box must still be there after about 1.7 s and be gone at 1.8 s, and
  // the hand-over must fall between 6.9 s and 7.1 s. Changing one wait moves all later checks.
  run(1.7f);
  EXPECT_TRUE(obj("Fade box").isActive());
  run(0.1f);
  EXPECT_FALSE(obj("Fade box").isActive());
  run(5.1f);  // 6.9 s
  EXPECT_EQ(obj("Deploy cam").get<VirtualCamera>()->priority, 10);
  EXPECT_TRUE(obj("Blend list").isActive());
  EXPECT_FALSE(obj("Tutorial").isActive());
  run(0.2f);  // 7.1 s
  EXPECT_EQ(obj("Deploy cam").get<VirtualCamera>()->priority, 20);
  EXPECT_FALSE(obj("Blend list").isActive());
  EXPECT_TRUE(obj("Cam joystick").isActive());
  EXPECT_TRUE(obj("Character buttons").isActive());
  EXPECT_TRUE(obj("Tutorial").isActive());
  EXPECT_TRUE(obj("Tutorial fade").isActive());
  EXPECT_FALSE(Manager::canStart) << "the fight waits for the player";
  EXPECT_EQ(obj("Fight cam").get<VirtualCamera>()->priority, 10);
  manager().StartFight();
  EXPECT_TRUE(Manager::canStart);
  EXPECT_EQ(obj("Fight cam").get<VirtualCamera>()->priority, 20);
}

// ---- Victory ------------------------------------------------------------------------------------

TEST_F(BattleFlow, FirstVictoryCreditsOnceUnlocksTheNextLevelAndHandsOutCards) {
  // The level is not marked as rewarded, so the win goes the long way: reward box first, then
  // stars, then the count-up of coins and experience.
  load({.levels = 3, .levelId = 2, .knights = 5});
  frames(1);
  manager().StartFight();
  run(1.f);
  fell("Enemy castle");
  frames(1);
  EXPECT_TRUE(Manager::victory);
  EXPECT_TRUE(manager().winning);
  EXPECT_TRUE(obj("Victory").isActive());
  EXPECT_FALSE(obj("Game panel").isActive());
  EXPECT_EQ(read(keys::victories()), 1);
  EXPECT_EQ(read(keys::victoryChests()), 1);
  EXPECT_EQ(read(keys::coins(keys::CoinsReader::BattleEnd)), 500 + 1000) << "a fresh profile holds 500 coins";
  EXPECT_EQ(read(keys::xp()), 65);
  // Level index 2 raises the count to 4, although this scene holds just three levels.
  EXPECT_EQ(read(keys::ulevels(keys::UnlockedLevelsReader::BattleEnd)), 4);
  EXPECT_EQ(read(keys::levelRewarded(2)), 1);
  EXPECT_TRUE(obj("Reward box").isActive());
  EXPECT_EQ(box().numCards, 65) << "as many cards as the level's experience";
  EXPECT_FALSE(obj("Rewards").isActive()) << "the stars wait for the reward box";

  const int card = takeRewardBox();
  // Types 8 and 9 are locked in a fresh profile, so the draw has to end on one of 0 to 7.
  EXPECT_LT(card, 8);
  // An unwritten card count reads as 1, and the box adds its 65 cards to that.
  EXPECT_EQ(read(keys::cardsFound(card)), 1 + 65);
  run(0.15f);
  EXPECT_FALSE(obj("Reward box").isActive());
  EXPECT_TRUE(obj("Rewards").isActive());
  EXPECT_EQ(manager().starsvalue, 3) << "five living units give the full three stars";
  EXPECT_EQ(read(keys::levelStars(2)), 3);
  run(10.f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(obj("Trophy " + std::to_string(i)).isActive()) << i;
  EXPECT_TRUE(obj("Victory buttons").isActive());
  EXPECT_EQ(text("Coins text"), "1000");
  EXPECT_EQ(text("Xp text"), "65");
  EXPECT_EQ(Manager::gameOver, false);

  // Compares the complete contents of the store, so a second credit to any key would show.
  const auto before = store().entries();
  run(10.f);
  EXPECT_EQ(store().entries(), before) << "credited exactly once";
}

TEST_F(BattleFlow, VictoryCountUpEndsOnBothRewardsEvenWhenTheCoinsFinishFirst) {
  // Level 10: 300 experience and 10000 coins; the coins are counted in fewer steps.
  load({.levels = 11, .levelId = 10, .knights = 1});
  // Marks the level as rewarded so that no reward box opens and the end sequence runs through
  // without a press on OK.
  keys::levelRewarded(10).write(store(), 1);
  frames(1);
  fell("Enemy castle");
  std::vector<int> coins;
  // Looks at the text after every frame and notes a number when it changes, which gives the list
  // of values a player would see.
  for (int f = 0; f < 60 * 20 && !obj("Victory buttons").isActive(); ++f) {
    frames(1);
    const std::string& c = text("Coins text");
    if (!c.empty() && (coins.empty() || std::to_string(coins.back()) != c)) coins.push_back(std::stoi(c));
  }
  ASSERT_TRUE(obj("Victory buttons").isActive());
  EXPECT_EQ(text("Coins text"), "10000");
  EXPECT_EQ(text("Xp text"), "300");
  ASSERT_GE(coins.size(), 4u);
  // The coins go up by 500, so 10000 take 20 steps. Experience needs more, and the sequence must
  // not stop when the coins are done.
  EXPECT_EQ((std::vector<int>(coins.begin(), coins.begin() + 4)), (std::vector<int>{0, 500, 1000, 1500}));
  EXPECT_EQ(coins.back(), 10000);
  // Strictly rising values rule out a count that passes its goal and is then set back.
  for (std::size_t i = 1; i < coins.size(); ++i) EXPECT_LT(coins[i - 1], coins[i]);
}

TEST_F(BattleFlow, OnlyTheLastLevelsVictorySaysTheCampaignIsComplete) {
  // With three levels, index 2 is the last and index 1 is not.
  for (const auto& [levelId, complete] : {std::pair{1, false}, std::pair{2, true}}) {
    SCOPED_TRACE(levelId);
    load({.levels = 3, .levelId = levelId, .knights = 1, .managerFields = R"(, "characterButtons": "@/Character panel")"});
    SceneObject* note = scene().createObject("Campaign complete");
    note->setActive(false);
    // battleScene() has no such object, so the note is made here and handed to the Manager before
    // its first frame.
    manager().campaignComplete = Ref<SceneObject>(note);
    keys::levelRewarded(levelId).write(store(), 1);
    frames(1);
    fell("Enemy castle");
    run(1.f);
    EXPECT_TRUE(obj("Victory").isActive());
    EXPECT_EQ(obj("Campaign complete").isActive(), complete);
    EXPECT_FALSE(obj("Game panel").isActive());
    EXPECT_FALSE(obj("Character panel").isActive()) << "the deck and its buttons leave with the fight";
    EXPECT_FALSE(obj("Cam joystick").isActive());
  }
}

TEST_F(BattleFlow, SecondVictoryCreditsAgainButGivesNoCard) {
  load({.levelId = 0, .knights = 0});
  // A profile of a player who has won this level before. The values are chosen so that wrong
  // writes show: 7 victories must become 8, while 2 stars and 5 unlocked levels must stay.
  keys::levelRewarded(0).write(store(), 1);
  keys::levelStars(0).write(store(), 2);
  keys::victories().write(store(), 7);
  keys::ulevels(keys::UnlockedLevelsReader::BattleEnd).write(store(), 5);
  frames(1);
  fell("Enemy castle");
  frames(1);
  EXPECT_FALSE(obj("Reward box").isActive());
  run(5.f);
  EXPECT_FALSE(obj("Reward box").isActive());
  EXPECT_EQ(read(keys::victories()), 8);
  EXPECT_EQ(read(keys::victoryChests()), 1);
  // The unwritten purse reads as 500, and level 0 pays 200 again on a repeated win.
  EXPECT_EQ(read(keys::coins(keys::CoinsReader::BattleEnd)), 700);
  EXPECT_EQ(read(keys::xp()), 25);
  EXPECT_EQ(read(keys::ulevels(keys::UnlockedLevelsReader::BattleEnd)), 5) << "never lowered";
  EXPECT_EQ(manager().starsvalue, 0);
  EXPECT_EQ(read(keys::levelStars(0)), 2) << "the best stars stay";
  // The trophies show the stars of this battle, none without living knights, and not the two saved
  // ones.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(obj("Trophy " + std::to_string(i)).isActive());
  EXPECT_TRUE(obj("Victory buttons").isActive());
  for (int card = 0; card < 10; ++card) EXPECT_FALSE(has(keys::cardsFound(card))) << card;
}

TEST_F(BattleFlow, StarsCountTheLivingPlayerUnits) {
  struct Case {
    int knights, stars;
  };
  // The stars are the number of living units up to 3, so five knights earn no more than three.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 3}}) {
    SCOPED_TRACE(c.knights);
    load({.knights = c.knights});
    keys::levelRewarded(0).write(store(), 1);
    frames(1);
    // A unit that has died (re-tagged) does not count.
    scene().createObject("Fallen knight");
    fell("Enemy castle");
    run(3.f);
    EXPECT_EQ(manager().starsvalue, c.stars);
    EXPECT_EQ(read(keys::levelStars(0)), c.stars);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(obj("Trophy " + std::to_string(i)).isActive(), i < c.stars) << i;
  }
}

TEST_F(BattleFlow, StarsAppearHalfASecondApart) {
  load({.knights = 3});
  keys::levelRewarded(0).write(store(), 1);
  frames(1);
  fell("Enemy castle");
  frames(1);
  // The first star is due half a second after the end is noticed: hidden at 0.45 s, shown at 0.55
  // s. The second is there at 1.05 s, while the third is still to come.
  run(0.45f);
  EXPECT_FALSE(obj("Trophy 0").isActive());
  run(0.1f);
  EXPECT_TRUE(obj("Trophy 0").isActive());
  EXPECT_FALSE(obj("Trophy 1").isActive());
  run(0.5f);
  EXPECT_TRUE(obj("Trophy 1").isActive());
  EXPECT_FALSE(obj("Trophy 2").isActive());
}

// Predicts the engine's draw by running a second generator from the same seed. This holds only
// while the card draw is the first use of the engine's random numbers; a new draw earlier in the
// battle would shift the result.
TEST_F(BattleFlow, TheCardDrawSkipsLockedUnitTypes) {
  // A seed whose first draw over the 10 types of the roster is a locked type (8 or 9).
  unsigned seed = 1;
  for (; seed < 1000; ++seed)
    if (Random(seed).rangeInt(0, 10) >= 8) break;
  ASSERT_LT(seed, 1000u);
  // Starts the sequence over. The first number is the locked type found above, and the loop then
  // repeats the redraw until a type below 8 comes up.
  Random replay(seed);
  const int first = replay.rangeInt(0, 10);
  int firstAvailable = replay.rangeInt(0, 10);
  while (firstAvailable >= 8) firstAvailable = replay.rangeInt(0, 10);

  for (bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked ? "types 8 and 9 unlocked" : "types 8 and 9 locked");
    load({}, seed);
    if (unlocked) {
      // Unlocking has to happen before the castle falls, because the card is drawn on the frame
      // that notices the victory.
      keys::uCard(8).write(store(), 1);
      keys::uCard(9).write(store(), 1);
    }
    frames(1);
    fell("Enemy castle");
    frames(1);
    // With all types unlocked the first number stands; with 8 and 9 locked it is thrown away and
    // the next one that fits is taken.
    EXPECT_EQ(box().cardId, unlocked ? first : firstAvailable);
    takeRewardBox();
    EXPECT_EQ(read(keys::cardsFound(box().cardId)), 1 + 25);
  }
}

// ---- Defeat ---------------------------------------------------------------------------------------

TEST_F(BattleFlow, DefeatCreditsFiftyCoinsTenExperienceAndOneStarOnce) {
  struct Case {
    const char* how;
    int starsBefore, starsAfter;
  };
  // The last case starts with two saved stars, which the single star of a defeat must not lower.
  for (Case c : {Case{"castle", 0, 1}, Case{"surrender", 0, 1}, Case{"surrender", 2, 2}}) {
    SCOPED_TRACE(std::string(c.how) + " with " + std::to_string(c.starsBefore) + " stars");
    load({.levels = 2, .levelId = 1, .knights = 4});
    // Leaves the key unwritten when there are no stars, as in a profile that has not finished the
    // level.
    if (c.starsBefore) keys::levelStars(1).write(store(), c.starsBefore);
    frames(1);
    manager().StartFight();
    run(2.f);
    if (std::string(c.how) == "castle") {
      fell("Player castle");
    } else {
      // Surrender is reached from the pause, where game time stands still. It must set the scale
      // back to 1, or the one-second wait before the credit would not pass.
      manager().PauseGame();
      manager().surrender();
      EXPECT_EQ(Time::timeScale(), 1.f);
      EXPECT_TRUE(Manager::gameOver);
    }
    frames(1);
    EXPECT_TRUE(Manager::gameOver);
    run(0.9f);
    EXPECT_FALSE(has(keys::coins(keys::CoinsReader::BattleEnd))) << "one second passes first";
    run(0.2f);
    // 500 coins of a fresh profile plus 50.
    EXPECT_EQ(read(keys::coins(keys::CoinsReader::BattleEnd)), 550);
    EXPECT_EQ(read(keys::xp()), 10);
    EXPECT_EQ(read(keys::levelStars(1)), c.starsAfter);
    EXPECT_TRUE(obj("Game over").isActive());
    EXPECT_TRUE(obj("Rewards").isActive());
    EXPECT_FALSE(obj("Game panel").isActive());
    run(3.f);
    EXPECT_TRUE(obj("Trophy 0").isActive());
    // Four living knights earn nothing here: a defeat shows one trophy however many units are
    // left.
    EXPECT_FALSE(obj("Trophy 1").isActive());
    EXPECT_EQ(text("Coins text"), "50");
    EXPECT_EQ(text("Xp text"), "10");
    const auto before = store().entries();
    run(10.f);
    EXPECT_EQ(store().entries(), before) << "credited exactly once";
    EXPECT_FALSE(has(keys::victories()));
    EXPECT_FALSE(has(keys::victoryChests()));
    EXPECT_FALSE(has(keys::levelRewarded(1)));
    EXPECT_FALSE(has(keys::ulevels(keys::UnlockedLevelsReader::BattleEnd)));
    EXPECT_FALSE(obj("Victory").isActive());
  }
}

// ---- Ends decided on the first frame, and together ----------------------------------------------

TEST_F(BattleFlow, ALevelWithoutCastlesOfASideIsDecidedOnTheFirstFrame) {
  struct Case {
    const char* name;
    std::string level;
    bool won, lost;
    int coins;  // once every sequence is through
  };
  const Case cases[] = {
      {"no enemy castle", castle("Player castle", "Player Castle", 500), true, false, 500 + 200},
      {"no player castle", castle("Enemy castle", "Enemy Castle", 500), false, true, 500 + 50},
      {"no castle at all", "", true, true, 500 + 200 + 50},
      {"fallen enemy castle", castle("Player castle", "Player Castle", 500) + "," +
                                  castle("Enemy castle", "Enemy Castle", 0), true, false, 500 + 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({.level = c.level});
    frames(1);
    EXPECT_EQ(Manager::victory, c.won);
    EXPECT_EQ(Manager::gameOver, c.lost);
    EXPECT_EQ(manager().winning, c.won);
    // The level has not been rewarded yet, so a win waits at the reward box until OK is pressed.
    if (c.won) takeRewardBox();
    run(6.f);
    // When both sides lose together, both ends are credited: 500 + 200 + 50 = 750.
    EXPECT_EQ(read(keys::coins(keys::CoinsReader::BattleEnd)), c.coins);
    EXPECT_EQ(read(keys::victories()), c.won ? 1 : 0);
    EXPECT_EQ(obj("Victory").isActive(), c.won);
    EXPECT_EQ(obj("Game over").isActive(), c.lost);
  }
}

TEST_F(BattleFlow, AnOutcomeAfterTheBattleHasEndedCreditsNothing) {
  struct Case {
    const char* first;
    const char* later;
  };
  for (Case c : {Case{"Enemy castle", "Player castle"}, Case{"Player castle", "Enemy castle"}}) {
    SCOPED_TRACE(std::string(c.first) + " falls first");
    load({.knights = 1});
    keys::levelRewarded(0).write(store(), 1);
    frames(1);
    manager().StartFight();
    fell(c.first);
    run(2.f);
    fell(c.later);  // units still striking the other castle after the end
    run(8.f);
    // Both flags end up true even though the second fall pays nothing, so the flags alone do not
    // tell who won. The menu on screen and the credits do.
    EXPECT_TRUE(Manager::victory);
    EXPECT_TRUE(Manager::gameOver);
    const bool won = std::string(c.first) == "Enemy castle";
    EXPECT_EQ(obj("Victory").isActive(), won);
    EXPECT_EQ(obj("Game over").isActive(), !won);
    EXPECT_EQ(read(keys::coins(keys::CoinsReader::BattleEnd)), won ? 700 : 550);
    EXPECT_EQ(read(keys::victories()), won ? 1 : 0);
  }
}

TEST_F(BattleFlow, EveryBattleEndAddsItselfOnceToThePlayersStatistics) {
  struct Case {
    const char* name;
    std::string level;
    const char* falls;  // nullptr: decided on the first frame
    int rating;
  };
  const Case cases[] = {
      {"a victory", kBothCastles, "Enemy castle", kRatingPerVictory},
      {"a defeat at 0 points", kBothCastles, "Player castle", 0},
      {"both sides at once", "", nullptr, kRatingPerVictory},
  };
  // The level is marked as rewarded in each case, so no reward box delays the end. When both sides
  // fall at once, the two ends together still count as one round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({.level = c.level, .knights = 2});
    keys::levelRewarded(0).write(store(), 1);
    frames(1);
    manager().StartFight();
    // Set after the first frame, because the start-up puts the count back to 0. In the case
    // decided on that frame the statistics are already written, so these six kills come too late
    // for it.
    Manager::enemiesKilled = 6;
    run(3.f);
    if (c.falls) fell(c.falls);
    run(8.f);
    EXPECT_EQ(read(keys::roundsPlayed()), 1);
    const int kills = c.falls ? 6 : 0;  // a battle decided on its first frame ends before any kill
    EXPECT_EQ(read(keys::totalKills()), kills);
    EXPECT_EQ(read(keys::mostKills()), kills);
    EXPECT_EQ(read(keys::rankings()), c.rating);
    // The rating tells the two outcomes apart: about 3 s for the victory, about 4 s for the
    // defeat, which is credited a second after the castle falls, and 0 for the battle decided at
    // once.
    EXPECT_NEAR(read(keys::totalTime()), c.falls ? (c.rating ? 3 : 4) : 0, 1) << "seconds of the battle";
  }
}

// ---- Clock, bars and the spectator switch -------------------------------------------------------

TEST_F(BattleFlow, TheClockRunsOnlyDuringTheFight) {
  load({.knights = 1});
  frames(1);
  run(10.f);
  EXPECT_EQ(manager().t, 0.f);
  EXPECT_EQ(text("Timer"), "00 : 00");
  manager().StartFight();
  run(75.4f);
  EXPECT_NEAR(manager().t, 75.4f, 0.05f);
  // Seconds are cut off and not rounded: 75.4 s is one minute and 15 seconds.
  EXPECT_EQ(text("Timer"), "01 : 15");
  fell("Enemy castle");
  frames(1);
  const float atEnd = manager().t;
  run(20.f);
  // Compared exactly, since the clock must not gain even one frame after the end.
  EXPECT_EQ(manager().t, atEnd);
}

TEST_F(BattleFlow, CastleBarsAndTheArmyBalanceBar) {
  struct Case {
    int knights, enemies;
    float balance;
  };
  // The balance is the player's share of all units: 3 against 1 gives 3 / 4 = 0.75. An empty field
  // shows 0.5, the case in which the division would be 0 / 0.
  for (Case c : {Case{0, 0, 0.5f}, Case{3, 1, 0.75f}, Case{0, 2, 0.f}, Case{2, 0, 1.f}}) {
    SCOPED_TRACE(std::to_string(c.knights) + " against " + std::to_string(c.enemies));
    // The Tower is a second castle of the player's side, so the strengths add up to 500 + 250 =
    // 750. The enemy's 125 of 500 fill a quarter of its bar.
    std::string level = castle("Player castle", "Player Castle", 500) + "," + castle("Tower", "Player Castle", 250) +
                        "," + castle("Enemy castle", "Enemy Castle", 125);
    for (int i = 0; i < c.enemies; ++i) level += "," + enemy("Orc " + std::to_string(i), 5);
    load({.level = level, .knights = c.knights});
    frames(1);
    EXPECT_FLOAT_EQ(obj("Player castle strength bar").get<Image>()->fillAmount, c.balance);
    EXPECT_FLOAT_EQ(obj("Player bar").get<Image>()->fillAmount, 1.f) << "750 of 500 shows full";
    EXPECT_FLOAT_EQ(manager().playerCastleStrength, 750.f);
    EXPECT_FLOAT_EQ(obj("Enemy bar").get<Image>()->fillAmount, 0.25f);
    fell("Tower");
    frames(2);
    EXPECT_FLOAT_EQ(manager().playerCastleStrength, 500.f);
  }
}

TEST_F(BattleFlow, SpectatorCameraTakesOverWhenASideRunsOutOfUnitsDuringTheFight) {
  struct Case {
    int knights, enemies;
    bool spectator;
  };
  for (Case c : {Case{2, 0, true}, Case{0, 2, true}, Case{2, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.knights) + " against " + std::to_string(c.enemies));
    std::string level = kBothCastles;
    for (int i = 0; i < c.enemies; ++i) level += "," + enemy("Orc " + std::to_string(i), 5);
    load({.level = level, .knights = c.knights, .deployment = Battle::Deployment::After});
    frames(1);
    // Passes the opening, which ends at about 7 s and switches the buttons and the joystick on.
    // Without this wait they would be inactive anyway, and the checks below would prove nothing.
    run(7.2f);
    EXPECT_FALSE(obj("Pause cam").isActive()) << "not before the fight";
    ASSERT_TRUE(obj("Character buttons").isActive());
    manager().StartFight();
    frames(1);
    EXPECT_EQ(obj("Pause cam").isActive(), c.spectator);
    EXPECT_EQ(obj("Cam").isActive(), !c.spectator);
    EXPECT_EQ(obj("Cam joystick").isActive(), !c.spectator);
    EXPECT_EQ(obj("Character buttons").isActive(), !c.spectator);
  }
}

TEST_F(BattleFlow, MinimapShowsOnlyWhenWantedAndNoMenuCoversIt) {
  load({});
  frames(1);
  // Counts what was drawn for the latest frame, so it has to be read after frames() and not right
  // after a toggle.
  auto boxes = [&] { return te->engine.system<GuiDrawList>().commands().size(); };
  EXPECT_FALSE(obj("Minimap").isActive());
  EXPECT_EQ(boxes(), 0u);
  manager().showHideMinimap();
  EXPECT_EQ(text("Minimap button/Label"), "-");
  frames(1);
  EXPECT_TRUE(obj("Minimap").isActive());
  ASSERT_EQ(boxes(), 1u);
  const Rect r = te->engine.system<GuiDrawList>().commands()[0].rect;
  // Fractions of a 1280 by 720 screen. 0.795 + 0.205 and 0.69 + 0.31 both make 1, so the box ends
  // exactly at the screen's edges.
  EXPECT_FLOAT_EQ(r.x, 0.795f * 1280);
  EXPECT_FLOAT_EQ(r.y, 0.69f * 720);
  EXPECT_FLOAT_EQ(r.width, 0.205f * 1280);
  EXPECT_FLOAT_EQ(r.height, 0.31f * 720);
  // The menu hides the map without changing the player's wish to see it. That is why the next
  // showHideMinimap() switches it off and the label goes to "+".
  obj("Game over").setActive(true);
  frames(1);
  EXPECT_FALSE(obj("Minimap").isActive());
  EXPECT_EQ(boxes(), 0u);
  obj("Game over").setActive(false);
  manager().showHideMinimap();
  EXPECT_EQ(text("Minimap button/Label"), "+");
  frames(1);
  EXPECT_FALSE(obj("Minimap").isActive());

  // Unlike the minimap, the unit panel changes within the call, with no frame in between. It
  // starts out shown, so the first press hides it.
  manager().showHideUnits();
  EXPECT_FALSE(obj("Character panel").isActive());
  EXPECT_EQ(text("Units button/Label"), "+");
  manager().showHideUnits();
  EXPECT_TRUE(obj("Character panel").isActive());
  EXPECT_EQ(text("Units button/Label"), "-");
}

// ---- Pause ------------------------------------------------------------------------------------------

TEST_F(BattleFlow, PauseStopsTheClockAndTheRoutinesUntilResumed) {
  load({.knights = 1});
  frames(1);
  run(1.f);
  manager().PauseGame();
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_TRUE(obj("Pause cam").isActive());
  EXPECT_FALSE(obj("Cam").isActive());
  EXPECT_FALSE(obj("Fight cam").isActive());
  EXPECT_TRUE(obj("Pause dialogue").isActive());
  EXPECT_EQ(read(keys::pauseBtnAd()), 1);
  // Long enough for the fade to end several times over if the routines ran on during the pause.
  run(10.f);
  EXPECT_TRUE(obj("Fade box").isActive()) << "the opening waits while paused";
  manager().ResumeGame();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(obj("Pause cam").isActive());
  EXPECT_TRUE(obj("Cam").isActive());
  EXPECT_TRUE(obj("Fight cam").isActive());
  EXPECT_FALSE(obj("Pause dialogue").isActive());
  // One second before the pause and 0.8 after it make 1.8 s of game time, the moment at which the
  // fade box is gone in an opening without a pause.
  run(0.8f);
  EXPECT_FALSE(obj("Fade box").isActive());

  manager().StartFight();
  run(2.f);
  const float t = manager().t;
  const std::string shown = text("Timer");
  manager().PauseGame();
  run(5.f);
  EXPECT_EQ(manager().t, t);
  EXPECT_EQ(text("Timer"), shown);
  manager().ResumeGame();
  run(1.f);
  EXPECT_NEAR(manager().t, t + 1.f, 0.05f);

  // An end sequence waits too.
  fell("Enemy castle");
  // Lets the Manager notice the fall, so that the pause meets an end sequence already under way.
  frames(1);
  manager().PauseGame();
  run(5.f);
  EXPECT_FALSE(obj("Reward box/OK").isActive());
  manager().ResumeGame();
  takeRewardBox();
  // Still 1 after three pauses, so the key is a mark and not a count.
  EXPECT_EQ(read(keys::pauseBtnAd()), 1);
}

// ---- Scene changes ----------------------------------------------------------------------------------

class BattleScenes : public ::testing::Test {
 protected:
  // Declared before the engine, so the folder is there for as long as the engine may read from it;
  // members are destroyed in reverse order.
  test::ScratchDir scratch;
  std::filesystem::path dir = scratch.path;
  std::optional<Engine> engine;

  void SetUp() override {
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the engine loads it.
    std::ofstream(dir / "scenes/menu.json") << R"({"objects": [{"name": "Main menu"}]})";
    std::ofstream(dir / "scenes/battle.json") << battleScene({.levels = 2});
    engine.emplace(EngineOptions{true, 1, dir.string()});
    // The position in this table is the build index: the battle is 3, and the tests expect the
    // return to the main menu at 1.
    engine->scenes().setTable({"scenes/menu.json", "scenes/menu.json", "scenes/menu.json", "scenes/battle.json"});
    LevelManager::LevelId = 0;
    ASSERT_TRUE(engine->scenes().loadNow(3));
    engine->frame(test::kFrame);
  }
  void TearDown() override {
    engine.reset();
    LevelManager::LevelId = 0;
  }
  // Looks the Manager up afresh on each call, as a pointer kept over a scene change would dangle.
  // Gives null in the menu scene, which has none.
  Manager* manager() {
    SceneObject* o = engine->scene().find("Manager");
    return o ? o->get<Manager>() : nullptr;
  }
};

TEST_F(BattleScenes, NextPlaysTheFollowingLevelAndAfterTheLastReturnsToTheMainMenu) {
  // The end screens may be left while time stands still; a scale of 0 carried along would freeze
  // the next scene.
  Time::setTimeScale(0.f);
  manager()->Next();
  EXPECT_EQ(Time::timeScale(), 1.f);
  // Next only asks for the scene; this frame loads it, and a second one runs the start-up that
  // activates Level 1.
  engine->frame(test::kFrame);
  EXPECT_EQ(engine->scenes().activeBuildIndex(), 3);
  EXPECT_EQ(LevelManager::LevelId, 1);
  engine->frame(test::kFrame);
  ASSERT_NE(manager(), nullptr);
  EXPECT_TRUE(engine->scene().findByPath("/Level 1", true)->isActive());
  EXPECT_FALSE(engine->scene().findByPath("/Level 0", true)->isActive());

  // Level 1 is the last of the two, so there is nothing to go on to.
  manager()->Next();
  engine->frame(test::kFrame);
  EXPECT_EQ(engine->scenes().activeBuildIndex(), 1);
  EXPECT_NE(engine->scene().find("Main menu"), nullptr);
  EXPECT_EQ(LevelManager::LevelId, 1) << "the last level stays chosen";
}

TEST_F(BattleScenes, RestartReplaysTheLevelFromAFreshStateAndMainMenuLeaves) {
  // Left as if a battle had been won, so that the checks below show the new start-up clearing it.
  Manager::victory = true;
  Manager::enemiesKilled = 3;
  manager()->Restart();
  engine->frame(test::kFrame);
  engine->frame(test::kFrame);
  EXPECT_EQ(engine->scenes().activeBuildIndex(), 3);
  EXPECT_EQ(LevelManager::LevelId, 0);
  EXPECT_FALSE(Manager::victory);
  EXPECT_EQ(Manager::enemiesKilled, 0);
  EXPECT_TRUE(engine->scene().findByPath("/Blend list", true)->isActive()) << "the opening starts over";

  Time::setTimeScale(0.f);
  manager()->MainMenu();
  EXPECT_EQ(Time::timeScale(), 1.f);
  engine->frame(test::kFrame);
  EXPECT_EQ(engine->scenes().activeBuildIndex(), 1);
}

}  // namespace
}  // namespace cb
