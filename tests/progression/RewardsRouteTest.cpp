// The rewards between battles, end to end: the game binary on a fresh profile wins five battles
// (the first three campaign levels, then the first two again, through the battle command and its
// deployment bot), then, headless and driven by an
// input script that clicks its buttons, opens the victory chest those wins filled and the free
// chest, claims the achievement for three victories, and changes the player's name on the
// statistics page. The profile is checked after each step, and the statistics page is read from
// the profile the run left behind.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/MenuTestSupport.h"
#include "platform/store/ProfileStore.h"
#include "progression/BattleRecord.h"
#include "progression/ProfileKeys.h"
#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"

namespace cb {
namespace {

using nlohmann::json;
using test::game;
using test::GameRun;

json clickOn(double t, const std::string& element) { return {{"time", t}, {"clickOn", element}}; }

int sumOfCards(const ProfileStore& store) {
  int sum = 0;
  for (int n = 0; n < 12; ++n) sum += keys::cardsFound(n).read(store) - 1;
  return sum;
}

TEST(RewardsRoute, FiveWinsOpenTheVictoryChestThenTheFreeChestAnAchievementAndTheStatisticsPage) {
  test::ScratchDir dir;
  const std::filesystem::path profile = dir / "profile.sqlite3";
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);

  // 1. Five battles won, one game run each.
  int kills = 0, mostKills = 0;
  for (int level : {0, 1, 2, 0, 1}) {
    const GameRun run = game({"battle", "--level", std::to_string(level), "--seed", "1", "--deploy", "auto",
                              "--profile", profile.string(), "--json"},
                             dir.path);
    ASSERT_EQ(run.code, 0) << run.log;
    const json outcome = json::parse(run.log.substr(run.log.rfind('{')));
    ASSERT_TRUE(outcome["victory"].get<bool>()) << "level " << level + 1 << ": " << run.log;
    kills += outcome["enemiesKilled"].get<int>();
    mostKills = std::max(mostKills, outcome["enemiesKilled"].get<int>());
  }
  int coinsAfterBattles = 0, cardsAfterBattles = 0;
  {
    const ProfileStore store(profile);
    EXPECT_EQ(keys::victoryChests().read(store), 5);
    EXPECT_EQ(keys::victories().read(store), 5);
    EXPECT_EQ(keys::roundsPlayed().read(store), 5);
    EXPECT_EQ(keys::totalKills().read(store), kills);
    EXPECT_EQ(keys::mostKills().read(store), mostKills);
    EXPECT_GT(keys::totalTime().read(store), 5 * 60) << "five battles of more than a minute each";
    EXPECT_EQ(keys::rankings().read(store), 5 * kRatingPerVictory);
    EXPECT_GT(keys::killed(5).read(store), 0) << "the first levels' spearmen count toward their achievement";
    int spawned = 0;
    for (int n = 0; n < 8; ++n) spawned += keys::spawned(n).read(store);
    EXPECT_GT(spawned, 0) << "deployments are counted";
    coinsAfterBattles = coins.read(store);
    cardsAfterBattles = sumOfCards(store);
  }

  // 2. The main menu: its daily-reward panel closed, both chests opened and taken reward by
  //    reward, the three-victories achievement claimed, and a new name.
  const std::string victory = "/Canvas/Victory chest panel/Box/";
  const std::string free = "/Canvas/Free chest panel/Box/";
  const std::string achievement = "/Canvas/Achievements/Box/Scroll/Viewport/Content/Achievement 1/Claim button";
  // A card reward whose bar fills to the end takes about 4.7 s, a coin reward about 1.5 s and its
  // credit 1.3 s more. The battles' experience covers level 2, so the reward track opens over the
  // menu a few seconds in; it lies under the chest panels and is closed once the first is done.
  const json events = json::array({
      clickOn(3.0, "Daily rewards close"),
      clickOn(3.5, "/Canvas/Victory chest/Chest button"),
      clickOn(9.5, victory + "OK button"),   // cards
      clickOn(15.5, victory + "OK button"),  // cards
      clickOn(18.0, victory + "OK button"),  // coins
      clickOn(20.0, "Xp rewards close"),
      clickOn(20.5, "/Canvas/Free chest/Chest button"),
      clickOn(26.5, free + "OK button"),  // cards
      clickOn(29.0, free + "OK button"),  // coins
      clickOn(31.0, "Achievements button"),
      clickOn(32.0, achievement),
      clickOn(35.5, "/Canvas/Achievements/RewardBox/Panel/OK button"),
      clickOn(36.5, "Achievements close"),
      clickOn(37.5, "Player card"),
      clickOn(38.5, "Change name button"),
      clickOn(39.0, "/Canvas/Statistics/StatsBox/Change name box/Box/Field"),
      {{"time", 39.5}, {"type", "Hero"}},
      clickOn(40.0, "Save name button"),
      clickOn(40.5, "Statistics close"),
      {{"time", 41.5}, {"quit", true}},
  });
  const std::filesystem::path script = dir / "menu.json";
  std::ofstream(script) << json{{"events", test::closingAdverts(events)}}.dump(1);
  const GameRun run = game({"--headless", "--seed", "1", "--profile", profile.string(), "--input", script.string(),
                            "--log-level", "info"},
                           dir.path);
  ASSERT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(run.log.find("the event is skipped"), std::string::npos) << "every click found its element:\n" << run.log;
  {
    const ProfileStore store(profile);
    EXPECT_EQ(keys::victoryChests().read(store), 0) << "the victory chest was opened";
    EXPECT_TRUE(keys::lastChestOpened().present(store)) << "the free chest was opened";
    EXPECT_EQ(keys::achievement(0).read(store), 1);
    // The victory chest's 30+ and 20+ cards and the free chest's 20+; 100+ coins from each chest
    // and the achievement's 200.
    EXPECT_GE(sumOfCards(store) - cardsAfterBattles, 30 + 20 + 20);
    EXPECT_GE(coins.read(store) - coinsAfterBattles, 100 + 100 + 200);
    EXPECT_LE(coins.read(store) - coinsAfterBattles, 490 + 490 + 200);
    EXPECT_EQ(keys::playerName().read(store), "Hero");
  }

  // 3. The statistics page of that profile.
  test::MenuScenes menu;
  menu.engine.setProfile(std::make_unique<ProfileStore>(profile));
  menu.profile().setInt("firstTimeReward", 1);  // this process only: no panel over the page
  menu.enter(test::kMainMenuScene);
  menu.frames(2);
  menu.click("Player card");
  menu.run(0.2f);  // the badge counts every fifth physics step
  const std::string figures = "/Canvas/Statistics/StatsBox/Box/Figures/";
  const ProfileStore& store = menu.profile();
  EXPECT_EQ(menu.text("/Canvas/Statistics/StatsBox/Box/Name"), "Hero");
  EXPECT_EQ(menu.text(figures + "roundsPlayedText/Value"), "5");
  EXPECT_EQ(menu.text(figures + "levelsCompletedText/Value"), "3");
  EXPECT_EQ(menu.text(figures + "totalKillsText/Value"), std::to_string(kills));
  EXPECT_EQ(menu.text(figures + "mostKillsText/Value"), std::to_string(mostKills));
  EXPECT_EQ(menu.text(figures + "KDAText/Value"), std::to_string(kills / 5) + ".00");
  const int t = keys::totalTime().read(store);
  char time[32];
  std::snprintf(time, sizeof time, "%d : %02d : %02d", t / 3600, t % 3600 / 60, t % 60);
  EXPECT_EQ(menu.text(figures + "timePlayedText/Value"), time);
  EXPECT_EQ(menu.text("/Canvas/Statistics/StatsBox/Box/Rank/Rating"), "评分: 200");
  EXPECT_EQ(menu.text("/Canvas/Statistics/StatsBox/Box/Rank/Rank"), "排名: 无排名");
  EXPECT_EQ(menu.text("/Canvas/Victory chest/Bar back/Progress"), "0 / 5");
  EXPECT_EQ(menu.text("/Canvas/Achievements button/Badge/Text"), "1 / 14");
}

}  // namespace
}  // namespace cb
