// The campaign played from the menus, end to end: the game binary, headless, driven by an input
// script that clicks its way from the main menu into level selection, chooses level 2, places
// an army in the battle, fights, takes the victory rewards and goes back to the main menu.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/ProfileStore.h"
#include "progression/LevelRewards.h"
#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"

namespace cb {
namespace {

using nlohmann::json;
using test::game;
using test::GameRun;

// The route, in seconds from the first frame. The menus and the battle's opening run on fixed
// times (the start-up bar and the battle's loading bar are the same for the same seed); the
// fight does not, so from a few seconds into it the script keeps tapping where the reward box's
// OK button and the victory screen's main-menu button appear. Those two points hit nothing
// harmful before their buttons show (the fight ignores taps on the field) nor in the main menu,
// where they miss its buttons and the daily-reward panel's close button.
constexpr double kFightPressed = 21.5;
constexpr double kEnd = 200.0;  // fights of up to about two and a half minutes fit

json clickOn(double t, const std::string& element) { return {{"time", t}, {"clickOn", element}}; }
json clickAt(double t, float x, float y) { return {{"time", t}, {"click", {x, y}}}; }

json routeScript() {
  json events = json::array({
      // Main menu: the daily-reward panel opens over it; close it and go to level selection.
      clickOn(2.5, "Daily rewards close"),
      clickOn(3.0, "Battle button"),
      // Level selection: level 2 (unlocked by the profile), then the battle behind the loading bar.
      clickOn(4.5, "Level 2"),
      clickOn(5.0, "Next button"),
      // Battle: the tutorial shows once the opening has run.
      clickOn(17.0, "/Canvas/_Tutorial/Close button"),
  });
  // Deployment: two swordsmen and one each of three other deck types, 60 gold, on the player's
  // half in front of the castle; then three spare places for the first type, which take a unit
  // only if a place above did not.
  const struct {
    int slot;
    float x, y;
  } army[] = {{0, 440, 450}, {0, 520, 450}, {1, 600, 450}, {3, 680, 450}, {4, 760, 450},
              {0, 840, 450}, {0, 480, 380}, {0, 560, 380}};
  double t = 18.0;
  int selected = -1;
  for (const auto& unit : army) {
    if (unit.slot != selected) {
      events.push_back(clickOn(t, "Unit button " + std::to_string(unit.slot)));
      t += 0.2;
      selected = unit.slot;
    }
    events.push_back(clickAt(t, unit.x, unit.y));
    t += 0.3;
  }
  events.push_back(clickOn(kFightPressed, "Fight button"));
  // The end: the reward box's OK button, then the victory screen's main-menu button.
  for (double at = kFightPressed + 8; at < kEnd - 4; at += 1.0) {
    events.push_back(clickAt(at, 480, 192));
    events.push_back(clickAt(at + 0.5, 420, 95));
  }
  // Back in the main menu, whose daily-reward panel has opened again.
  events.push_back(clickOn(kEnd - 1.5, "Daily rewards close"));
  events.push_back({{"time", kEnd}, {"quit", true}});
  return {{"events", test::closingAdverts(events)}};
}

TEST(MenuRoute, ScriptedPlayerWinsLevelTwoFromTheMainMenuAndComesBack) {
  test::ScratchDir dir;
  const std::filesystem::path profile = dir / "profile.sqlite3";
  const std::filesystem::path script = dir / "route.json";
  std::ofstream(script) << routeScript().dump(1);

  // A player who has won level 1 before: level 2 is open.
  ASSERT_EQ(game({"profile", "--profile", profile.string(), "set", "ulevels", "int", "2"}, dir.path).code, 0);

  const GameRun run = game({"--headless", "--seed", "1", "--profile", profile.string(), "--input",
                            script.string(), "--log-level", "info"},
                           dir.path);
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(run.log.find("the event is skipped"), std::string::npos)
      << "every named click found its element, down to the main menu's panel at the end:\n" << run.log;

  const ProfileStore store(profile);
  EXPECT_EQ(store.getInt("menuInter"), 1) << "the battle button";
  EXPECT_EQ(store.getInt("LevelSelection"), 1) << "level selection's next button";
  EXPECT_EQ(store.getInt("Victories"), 1);
  EXPECT_EQ(store.getInt("VictoryChests"), 1);
  EXPECT_EQ(store.getInt("ulevels"), 3) << "winning level 2 opens level 3";
  EXPECT_EQ(store.getInt("levelRewarded1"), 1) << "the first victory's card reward";
  EXPECT_EQ(store.getInt("Coins"), 500 + levelCoinsReward(1)) << "a fresh balance plus level 2's coins";
  EXPECT_EQ(store.getInt("Xp"), levelXpReward(1));
  EXPECT_FALSE(store.hasKey("levelStars0")) << "only level 2 was played";
}

}  // namespace
}  // namespace cb
