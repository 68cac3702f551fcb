// Level selection as shipped: the reward table, locks and stars from the profile, the totals,
// the star bar, the highlighted choice and the loading bar into the battle.

#include <set>
#include <utility>
#include <vector>

#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "battle/Manager.h"
#include "frontend/MenuTestSupport.h"
#include "platform/ui/Outline.h"
#include "progression/LevelBtn.h"
#include "progression/LevelManager.h"
#include "progression/LevelRewards.h"
#include "store/StoreTestSupport.h"

namespace cb {
namespace {

using test::MenuScenes;

constexpr int kShippedLevels = 30;

LevelManager& manager(MenuScenes& m) { return *m.at("/Level manager").get<LevelManager>(); }
// Levels count from 0 in code and from 1 in object names: levelPath(0) is "/Canvas/Grid/Level 1".
std::string levelPath(int i) { return "/Canvas/Grid/Level " + std::to_string(i + 1); }

void setEntries(ProfileStore& store, const std::vector<std::pair<std::string, int>>& entries) {
  for (const auto& [key, value] : entries) store.setInt(key, value);
}

// Up to level 6 the XP rows fit 5n² + 10n + 25: level 6 gives 180 + 60 + 25 = 265, while level 7
// would give 340 and is held at 300. Coins stop at 5000 from level 6 to 9, then gain 5000 with
// each ten levels, so 19 pays 10000 and 20 pays 15000, until 25000 is reached at level 40. The
// last row checks that a huge level stays at both caps.
TEST(LevelRewards, FollowTheTableUpToTheirCaps) {
  const struct {
    int level, xp, coins;
  } rows[] = {{0, 25, 200},     {1, 40, 500},     {2, 65, 1000},    {3, 100, 1700},   {4, 145, 2600},
              {5, 200, 3700},   {6, 265, 5000},   {7, 300, 5000},   {9, 300, 5000},   {10, 300, 10000},
              {19, 300, 10000}, {20, 300, 15000}, {29, 300, 15000}, {30, 300, 20000}, {39, 300, 20000},
              {40, 300, 25000}, {99, 300, 25000}, {100000, 300, 25000}};
  for (const auto& r : rows) {
    EXPECT_EQ(levelXpReward(r.level), r.xp) << "level " << r.level;
    EXPECT_EQ(levelCoinsReward(r.level), r.coins) << "level " << r.level;
  }
}

TEST(LevelRewards, EveryShippedButtonShowsWhatTheBattleCredits) {
  MenuScenes m;
  m.enter(test::kLevelSelectionScene);
  m.frames(1);
  // Fatal on a mismatch, because the loop below looks up one button object for each of these
  // levels.
  ASSERT_EQ(manager(m).tLevels, kShippedLevels);
  for (int i = 0; i < kShippedLevels; ++i) {
    const LevelBtn* button = m.at(levelPath(i)).get<LevelBtn>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->LeveLId, i) << "the buttons are listed in level order";
    EXPECT_EQ(m.text(levelPath(i) + "/Number"), std::to_string(i + 1));
    EXPECT_EQ(m.text(levelPath(i) + "/Rewards/Xp"), std::to_string(levelXpReward(i))) << "level " << i;
    EXPECT_EQ(m.text(levelPath(i) + "/Rewards/Coins"), std::to_string(levelCoinsReward(i))) << "level " << i;
  }
}

// The labels of all buttons are read first, then a few battles are entered and their reward fields
// compared with those labels as text. This ties the two screens to each other and not only to the
// reward functions.
TEST(LevelRewards, BattleOfEachLevelCreditsWhatItsButtonShows) {
  struct Shown {
    std::string xp, coins;
  };
  // The texts are copied out so that the level selection scene can be torn down before the first
  // battle is set up.
  std::vector<Shown> shown;
  {
    MenuScenes m;
    m.enter(test::kLevelSelectionScene);
    m.frames(1);
    for (int i = 0; i < kShippedLevels; ++i)
      shown.push_back({m.text(levelPath(i) + "/Rewards/Xp"), m.text(levelPath(i) + "/Rewards/Coins")});
  }
  // The sample takes the first two levels, the first with 5000 coins, the first after the step at
  // ten, and the last.
  for (const int level : {0, 1, 6, 10, kShippedLevels - 1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    MenuScenes m;
    // LevelId is static, so it carries the choice between scenes. It is set before the battle is
    // entered because the rewards are compared after a single frame.
    LevelManager::LevelId = level;
    m.enter(test::kBattleScene);
    m.frames(1);
    const Manager* battle = m.at("/Manager").get<Manager>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(int(battle->Levels.size()), kShippedLevels) << "one level button per campaign level";
    EXPECT_EQ(std::to_string(battle->xpreward), shown[std::size_t(level)].xp);
    EXPECT_EQ(std::to_string(battle->coinsreward), shown[std::size_t(level)].coins);
  }
}

// What the button must show, which can differ from what the profile stores: a stored count of 7
// still means three stars here.
struct ButtonLook {
  int level;
  bool locked;
  int stars;
};

// One profile and the screen it must produce. Entries are raw profile keys, and buttons lists only
// the levels worth checking for that case, not all thirty.
struct ProfileCase {
  const char* name;
  std::vector<std::pair<std::string, int>> entries;
  std::vector<ButtonLook> buttons;
  const char* levelsText;
  const char* trophyText;
  const char* cash;
};

class LevelSelectionFromProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(LevelSelectionFromProfile, ShowsLocksStarsAndTotals) {
  const ProfileCase& c = GetParam();
  MenuScenes m;
  // The profile has to be filled before the scene is entered, since the screen is checked after
  // its first frame.
  setEntries(m.profile(), c.entries);
  m.enter(test::kLevelSelectionScene);
  m.frames(1);

  for (const ButtonLook& b : c.buttons) {
    const std::string path = levelPath(b.level);
    SCOPED_TRACE(path);
    // The lock picture, the rewards, the clickable state and the Locked field must agree; a button
    // that only looks locked would fail here.
    EXPECT_EQ(m.shown(path + "/Lock"), b.locked);
    EXPECT_EQ(m.shown(path + "/Rewards"), !b.locked);
    EXPECT_EQ(m.at(path).get<Button>()->enabled(), !b.locked);
    EXPECT_EQ(m.at(path).get<LevelBtn>()->Locked, b.locked);
    int stars = 0;
    // Each shown star adds one. The count alone would accept the third star without the first two,
    // so the next loop also requires the stars to be filled from the left.
    for (int s = 1; s <= 3; ++s) stars += m.shown(path + "/Stars/Star " + std::to_string(s));
    EXPECT_EQ(stars, b.stars);
    for (int s = 1; s <= b.stars; ++s) EXPECT_TRUE(m.shown(path + "/Stars/Star " + std::to_string(s))) << "the first stars";
  }
  EXPECT_EQ(m.text("/Canvas/Totals/Levels text"), c.levelsText);
  EXPECT_EQ(m.text("/Canvas/Totals/Trophy text"), c.trophyText);
  EXPECT_EQ(m.text("/Canvas/Cash/Cash text"), c.cash);
}

// A level is open when its index is below ulevels, and level 0 is open even without that key:
// ulevels 2 opens levels 0 and 1. The levels total stops at 30, so 31 reads "30 / 30". Stars count
// for open levels only, 3 + 1 = 4 with level 5 left out, but a stored 7 counts in full. Missing
// Coins show 500, while a stored 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelSelectionFromProfile,
    ::testing::Values(
        ProfileCase{"FreshProfile", {}, {{0, false, 0}, {1, true, 0}, {29, true, 0}}, "0 / 30", "0 / 90", "500"},
        ProfileCase{"FirstLevelWonWithTwoStars",
                    {{"ulevels", 2}, {"levelStars0", 2}, {"Coins", 700}},
                    {{0, false, 2}, {1, false, 0}, {2, true, 0}},
                    "2 / 30", "2 / 90", "700"},
        ProfileCase{"StarsOfLockedLevelsAreNotCounted",
                    {{"ulevels", 3}, {"levelStars0", 3}, {"levelStars1", 1}, {"levelStars5", 3}},
                    {{0, false, 3}, {1, false, 1}, {2, false, 0}, {5, true, 0}},
                    "3 / 30", "4 / 90", "500"},
        ProfileCase{"StarCountAboveThreeShowsThreePictures",
                    {{"ulevels", 1}, {"levelStars0", 7}},
                    {{0, false, 3}},
                    "1 / 30", "7 / 90", "500"},
        ProfileCase{"LastLevelWonCountsEveryLevelOnce",
                    {{"ulevels", 31}, {"levelStars29", 3}},
                    {{28, false, 0}, {29, false, 3}},
                    "30 / 30", "3 / 90", "500"},
        ProfileCase{"StoredZeroCoinsAreShownAsZero", {{"Coins", 0}}, {{0, false, 0}}, "0 / 30", "0 / 90", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The final value is the star share rounded up to the next two percent step. Two stars of 90 are
// 2.2 %, so the bar passes 2 % and stops at 4 %; 45 of 90 give exactly 50 %.
TEST(LevelSelectionStarBar, FillsInTwoPercentStepsAfterHalfASecondUpToTheStarShare) {
  const struct {
    int levelsWithThreeStars;
    int lastStars;  // stars of the level after them
    const char* finalText;
    float finalFill;
  } cases[] = {{0, 2, "4 %", 0.04f}, {15, 0, "50 %", 0.5f}, {30, 0, "100 %", 1.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finalText);
    MenuScenes m;
    for (int i = 0; i < c.levelsWithThreeStars; ++i) m.profile().setInt("levelStars" + std::to_string(i), 3);
    m.profile().setInt("levelStars" + std::to_string(c.levelsWithThreeStars), c.lastStars);
    // Stars of locked levels are not counted, so the level after the full ones must be open too:
    // 15 full levels need ulevels 16. The minimum keeps the value at 30 when all levels are full.
    m.profile().setInt("ulevels", std::min(c.levelsWithThreeStars + 1, kShippedLevels));
    m.enter(test::kLevelSelectionScene);
    m.frames(1);
    const double start = m.now();
    m.runUntil(start, 0.45);
    EXPECT_EQ(m.fill("/Canvas/Progress/Progress fill"), 0.f) << "the bar waits half a second";
    m.runUntil(start, 0.6);
    // The 4 % bar needs only two steps and may already be full at this moment, so only the longer
    // bars are checked on the way.
    if (c.finalFill > 0.1f) {
      EXPECT_LT(m.fill("/Canvas/Progress/Progress fill"), c.finalFill) << "it fills step by step";
    }
    // The full bar takes fifty steps, which must all fit into the two seconds after the wait.
    m.runUntil(start, 2.5);
    EXPECT_EQ(m.text("/Canvas/Progress/Progress text"), c.finalText);
    EXPECT_FLOAT_EQ(m.fill("/Canvas/Progress/Progress fill"), c.finalFill);
  }
}

TEST(LevelSelectionChoice, YellowOutlineFollowsTheLastChosenLevel) {
  MenuScenes m;
  m.profile().setInt("ulevels", 3);
  // Set on purpose to a value other than 0, so that the check below proves the screen resets it.
  LevelManager::LevelId = 7;  // left over from an earlier battle
  m.enter(test::kLevelSelectionScene);
  m.frames(1);
  EXPECT_EQ(LevelManager::LevelId, 0) << "level selection starts from the first level";
  EXPECT_FALSE(m.shown("/Canvas/Next button")) << "no level chosen yet";
  const glm::vec4 base = manager(m).baseColor;
  // If the base colour were yellow, the outline checks below could not tell a chosen level from
  // the others.
  EXPECT_TRUE(base != LevelManager::kYellow);

  auto outlines = [&] {
    std::vector<glm::vec4> colours;
    for (int i = 0; i < kShippedLevels; ++i) colours.push_back(m.at(levelPath(i)).get<Outline>()->effectColor);
    return colours;
  };
  // All thirty outlines are compared, so a new choice must also turn the previous button back to
  // the base colour.
  auto expectOnlyYellow = [&](int level) {
    const auto colours = outlines();
    for (int i = 0; i < kShippedLevels; ++i)
      EXPECT_TRUE(colours[std::size_t(i)] == (i == level ? LevelManager::kYellow : base))
          << "level " << i << ": " << glm::to_string(colours[std::size_t(i)]);
  };

  m.click("Level 1");
  m.frames(2);
  EXPECT_EQ(LevelManager::LevelId, 0);
  EXPECT_TRUE(m.shown("/Canvas/Next button"));
  expectOnlyYellow(0);

  m.click("Level 3");
  m.frames(2);
  EXPECT_EQ(LevelManager::LevelId, 2);
  expectOnlyYellow(2);

  m.click("Level 4");  // locked
  m.frames(2);
  EXPECT_EQ(LevelManager::LevelId, 2) << "a locked level cannot be chosen";
  expectOnlyYellow(2);
}

// The index is the fill times five, rounded down: 0.39 gives 1 and 0.4 gives 2. From 1 on the
// result is -1, which is no index into the hints and must not be used as one.
TEST(LevelSelectionLoading, HintIsOnePerFifthOfTheBarAndStaysFromFullOn) {
  const struct {
    float fill;
    int hint;
  } cases[] = {{0.f, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1}, {0.4f, 2}, {0.59f, 2}, {0.6f, 3},
               {0.79f, 3}, {0.8f, 4}, {0.99f, 4}, {1.f, -1}, {1.01f, -1}};
  for (const auto& c : cases) EXPECT_EQ(LevelManager::hintIndex(c.fill), c.hint) << "fill " << c.fill;
}

// The battle's place in the scene table taken by a light scene, so that these tests see only
// the loading bar.
void standInForTheBattle(MenuScenes& m) {
  auto table = m.engine.scenes().table();
  // Only the file behind the index changes, so the active scene still reports itself as the battle
  // once the load is done.
  table[std::size_t(test::kBattleScene)] = "scenes/characters.json";
  m.engine.scenes().setTable(table);
}

// Each seed plays the whole path from choosing a level to the next scene, and every frame is
// sampled for the label, the hint and the start of the load. Comparing the targets of eight seeds
// shows that the point is not fixed.
TEST(LevelSelectionLoading, BattleLoadStartsOnlyAfterTheBarPassesARandomPointWithHints) {
  std::set<float> targets;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MenuScenes m(seed);
    standInForTheBattle(m);
    m.enter(test::kLevelSelectionScene);
    m.frames(1);
    const std::vector<std::string> hints = manager(m).loadingHints;
    // One hint belongs to each fifth of the bar, so fewer than five would leave part of it without
    // a text.
    ASSERT_GE(hints.size(), 5u);
    m.click("Level 1");
    m.frames(2);
    m.click("Next button");
    EXPECT_EQ(m.profile().getInt("LevelSelection"), 1);

    int lastPercent = -1;
    bool requested = false;
    const double pressed = m.now();
    // The frame limit ends the test when the load never comes; the checks after the loop then
    // report it.
    for (int frame = 0; frame < 600 && m.activeScene() == test::kLevelSelectionScene; ++frame) {
      // Looked up again each frame, because the manager goes away with its scene.
      const LevelManager& lm = manager(m);
      if (m.shown("/Canvas/Loading")) {
        // Whole percent from 0, one step at a time.
        const std::string label = m.text("/Canvas/Loading/Percent");
        ASSERT_EQ(label.back(), '%') << label;
        const int percent = std::stoi(label.substr(0, label.size() - 1));
        if (lastPercent < 0) {
          EXPECT_EQ(percent, 0) << "the first label";
        } else {
          // A percent lasts longer than a frame, so the same label may repeat, but a skipped or
          // falling percent is an error.
          ASSERT_TRUE(percent == lastPercent || percent == lastPercent + 1) << label << " after " << lastPercent;
        }
        lastPercent = percent;
        // The target is at most 0.31, so the load starts within the second fifth and only the
        // first two hints can appear.
        EXPECT_EQ(m.text("/Canvas/Loading/Hint"), hints[percent < 20 ? 0 : 1]) << label;
      }
      // Taken once, on the first frame that has a load operation, while lastPercent still holds
      // the label of that step.
      if (!requested && lm.loadOperation()) {
        requested = true;
        const float target = lm.loadTarget();
        targets.insert(target);
        EXPECT_GE(target, 0.19f);
        EXPECT_LE(target, 0.31f);
        // The label of the step that started the load.
        const float bar = float(lastPercent) / 100.f;
        EXPECT_GE(bar, target) << "not before the bar reaches the point";
        // Together with the check above this allows only the first whole percent at or over the
        // target: for 0.234 the load must start at 24 %, not at 23 % or 25 %.
        EXPECT_LT(bar - 0.01f, target) << "as soon as it does";
        // The lowest target of 0.19 needs 19 steps, about 1.9 seconds; the limit leaves a little
        // slack.
        EXPECT_GE(m.now() - pressed, 1.8) << "a tenth of a second per percent";
      }
      m.frames(1);
    }
    EXPECT_TRUE(requested);
    EXPECT_EQ(m.activeScene(), test::kBattleScene);
  }
  EXPECT_GT(targets.size(), 1u) << "the point is drawn at random";
}

TEST(LevelSelectionLoading, BackLoadsTheMainMenuAtOnceWithoutHints) {
  MenuScenes m;
  m.enter(test::kLevelSelectionScene);
  m.frames(1);
  m.click("Back button");
  const LevelManager& lm = manager(m);
  // A frame is shorter than a physics step, so the first step may need more than one frame to come
  // due.
  for (int i = 0; i < 3 && !lm.loadOperation(); ++i) m.frames(1);
  EXPECT_TRUE(lm.loadOperation() != nullptr) << "on the first physics step";
  EXPECT_EQ(m.text("/Canvas/Loading/Hint"), "");
  EXPECT_TRUE(m.runUntilScene(test::kMainMenuScene, 0.2f));
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// Each case breaks one part of the set-up: an empty button list, too few hints, or a button object
// without an Outline. The message must name the broken field or object, and the same scene must
// then keep running for a second.
TEST(LevelSelectionSetUp, ABrokenSetUpIsNamedInTheLogAndTheScreenStillRuns) {
  const struct {
    const char* manager;  // LevelManager fields
    const char* logged;
  } cases[] = {
      {R"("Levels": [], "loadingHints": ["a", "b", "c", "d", "e"])", "'Levels' lists no level buttons"},
      {R"("Levels": ["@/Button"], "loadingHints": ["a", "b"])", "'loadingHints' has 2 texts; the loading bar needs 5"},
      {R"("Levels": ["@/Plain"], "loadingHints": ["a", "b", "c", "d", "e"])", "'/Plain' has no Outline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    // Created before the scene is loaded, so that messages written during set-up are captured too.
    test::LogCapture log;
    test::MenuScenes m;
    m.load(std::string(R"({"objects": [
      {"name": "Button", "components": [{"type": "Outline"}]},
      {"name": "Plain"},
      {"name": "Level manager", "components": [{"type": "LevelManager", )") + c.manager + "}]}]}");
    m.frames(1);
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    // A choice of a level the screen has no button for is refused with a message, not a crash.
    LevelManager::LevelId = 4;
    // Stands for a press on a level button. The scenes above list one button at most, so index 4
    // is out of range in each; the request must still be cleared, or it would stay pending.
    LevelManager::selected = true;
    m.run(1.f);
    EXPECT_FALSE(LevelManager::selected);
    EXPECT_NE(log.text().find("level 4 was chosen but there are only"), std::string::npos) << log.text();
  }
}

}  // namespace
}  // namespace cb
