// The player's progression loop, end to end: the game binary, headless, on a fresh profile,
// driven by input scripts that click its buttons. Each leg is one run of the game (the player
// starts it, plays, and quits), and the profile is checked after each:
//   1. the daily reward's first day, then level 1 won from the menus; back in the main menu;
//   2. level 2 won;
//   3. level 3 won: back in the main menu the experience (25 + 40 + 65) covers level 2, the
//      display levels up and the reward track unlocks its cards;
//   4. the unit type with the most cards (the first victories' card rewards) upgraded in the
//      upgrade panel with the coins won;
//   5. a battle again: its deck button for that type shows the new level.
// Nothing is seeded: every coin, card and point of experience comes from play. What a screen
// shows is read by loading the profile a leg left behind into the same scenes in this process.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/GameCharacters.h"
#include "frontend/MenuTestSupport.h"
#include "platform/camera/Camera.h"
#include "platform/store/ProfileStore.h"
#include "progression/LevelManager.h"
#include "progression/LevelRewards.h"
#include "progression/ProfileKeys.h"
#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"

namespace cb {
namespace {

using nlohmann::json;
using test::game;
using test::GameRun;

json clickOn(double t, const std::string& element) { return {{"time", t}, {"clickOn", element}}; }
json clickAt(double t, glm::vec2 p) { return {{"time", t}, {"click", {p.x, p.y}}}; }

// ---- Deployment ---------------------------------------------------------------------------------

// The armies, in the order they are bought: a fresh deck's slot s holds unit type s, and slots 1
// and 2 (archers, wizards) stand in the back line. Each level's starting gold pays for its army.
struct Buy {
  int slot;
  bool back;
};
const std::vector<Buy> kArmies[] = {
    {{0, false}, {3, false}, {1, true}, {4, false}, {0, false}, {1, true}},                                 // 70 gold
    {{0, false}, {3, false}, {1, true}, {4, false}, {0, false}, {2, true}, {3, false}},                     // 92
    {{0, false}, {3, false}, {1, true}, {4, false}, {0, false}, {2, true}, {3, false}, {4, false}, {1, true}},  // 126
};

// A block on the player's side of the middle: the front row 10 units short of it, the back row
// 2.5 behind, each row filled from the centre outward, 2.5 apart.
std::vector<glm::vec3> armyPlaces(const std::vector<Buy>& army) {
  std::vector<glm::vec3> out;
  int inRow[2] = {0, 0};
  for (const Buy& b : army) {
    const int k = inRow[b.back]++;
    const float x = (float(k / 2) * 2.5f + 1.25f) * (k % 2 == 0 ? -1.f : 1.f);
    out.push_back({x, 0.f, b.back ? -12.5f : -10.f});
  }
  return out;
}

/// Where the battle's deployment view shows these ground points, in screen pixels: the battle
/// scene run here up to the moment the route deploys.
std::vector<glm::vec2> onScreen(const std::vector<glm::vec3>& world) {
  test::MenuScenes m;
  LevelManager::LevelId = 0;
  m.enter(test::kBattleScene);
  m.run(13.f);
  const Camera* camera = Camera::main();
  EXPECT_NE(camera, nullptr);
  std::vector<glm::vec2> out;
  for (const glm::vec3& p : world) out.push_back(camera ? glm::vec2(camera->worldToScreen(p)) : glm::vec2(0.f));
  return out;
}

// ---- The legs -----------------------------------------------------------------------------------

// The menus and the battle's opening run on fixed times for the same seed (the start-up bar and
// the loading bars); the fight does not, so from a few seconds into it the script keeps
// tapping where the reward box's OK button and the victory screen's main-menu button appear.
// Those points hit nothing before their buttons show, nor in the main menu, its daily-reward
// panel or its reward track.
constexpr glm::vec2 kBoxOk{445, 190};
constexpr glm::vec2 kVictoryMainMenu{420, 95};
// Fights of level 1 to 3 take about a minute; the main menu is back by about 100 s.
constexpr double kBattleLegEnd = 140.0;

/// Main menu (whose daily-reward panel is open) to a won level and back. `start` is the time the
/// panel can be closed.
json battleLeg(double start, int levelId, const std::vector<glm::vec2>& places, double end) {
  json events = json::array({
      clickOn(start, "Daily rewards close"),
      clickOn(start + 0.5, "Battle button"),
      clickOn(start + 2.0, "Level " + std::to_string(levelId + 1)),
      clickOn(start + 2.5, "Next button"),
  });
  const double next = start + 2.5;
  // The battle: the tutorial shows once the opening has run.
  events.push_back(clickOn(next + 12.0, "/Canvas/_Tutorial/Close button"));
  double t = next + 13.0;
  int selected = -1;
  const std::vector<Buy>& army = kArmies[levelId];
  for (std::size_t i = 0; i < army.size(); ++i) {
    if (army[i].slot != selected) {
      events.push_back(clickOn(t, "Unit button " + std::to_string(army[i].slot)));
      t += 0.2;
      selected = army[i].slot;
    }
    events.push_back(clickAt(t, places[i]));
    t += 0.3;
  }
  const double fight = t + 0.5;
  events.push_back(clickOn(fight, "Fight button"));
  for (double at = fight + 8; at < end - 8; at += 1.0) {
    events.push_back(clickAt(at, kBoxOk));
    events.push_back(clickAt(at + 0.5, kVictoryMainMenu));
  }
  return events;
}

struct Route {
  test::ScratchDir dir;
  std::filesystem::path profile = dir / "profile.sqlite3";
  int legs = 0;

  /// Plays one run of the game with these events (a quit is added at `end`).
  GameRun play(json events, double end) {
    events.push_back({{"time", end}, {"quit", true}});
    const std::filesystem::path script = dir / ("leg" + std::to_string(++legs) + ".json");
    std::ofstream(script) << json{{"events", test::closingAdverts(events)}}.dump(1);
    GameRun run = game({"--headless", "--seed", "1", "--profile", profile.string(), "--input", script.string(),
                        "--log-level", "info"},
                       dir.path);
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(run.log.find("the event is skipped"), std::string::npos)
        << "leg " << legs << ": every named click found its element:\n" << run.log;
    return run;
  }
  ProfileStore store() const { return ProfileStore(profile); }

  /// The game's scenes in this process, on a copy of the profile as the last leg left it.
  struct Screens : test::MenuScenes {
    explicit Screens(const std::filesystem::path& copy) { engine.setProfile(std::make_unique<ProfileStore>(copy)); }
  };
  std::filesystem::path snapshot() {
    const std::filesystem::path copy = dir / ("after-leg" + std::to_string(legs) + ".sqlite3");
    const ProfileStore from(profile);
    ProfileStore to(copy);
    for (const ProfileEntry& e : from.entries()) to.set(e.key, e.value);
    to.save();
    return copy;
  }
};

TEST(ProgressionRoute, FreshProfileToAnUpgradedUnitTypeInTheBattleDeck) {
  Route route;
  std::vector<std::vector<glm::vec2>> places;
  {
    std::vector<glm::vec3> all;
    for (const auto& army : kArmies)
      for (const glm::vec3& p : armyPlaces(army)) all.push_back(p);
    const std::vector<glm::vec2> screen = onScreen(all);
    std::size_t i = 0;
    for (const auto& army : kArmies) {
      places.emplace_back(screen.begin() + std::ptrdiff_t(i), screen.begin() + std::ptrdiff_t(i + army.size()));
      i += army.size();
    }
  }
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);

  // 1. A fresh profile: the daily reward's first day (coins), then level 1.
  {
    json events = json::array({clickOn(3.0, "Claim button"), clickOn(6.5, "/Canvas/Daily rewards/RewardBox/Panel/OK button")});
    for (json& e : battleLeg(7.0, 0, places[0], kBattleLegEnd)) events.push_back(e);
    events.push_back(clickOn(kBattleLegEnd - 3, "Daily rewards close"));  // open again, counting down
    route.play(events, kBattleLegEnd);
    const ProfileStore store = route.store();
    EXPECT_EQ(keys::lastReward().read(store), 0);
    EXPECT_TRUE(keys::readLastRewardTime(store).has_value());
    EXPECT_EQ(keys::victories().read(store), 1) << "level 1 won";
    EXPECT_EQ(keys::levelRewarded(0).read(store), 1) << "its first-victory cards";
    // A new profile starts with its coins written down; the day's 300 came on top, and the
    // battle added its reward to that balance.
    EXPECT_EQ(coins.read(store), keys::kStartingCoins + 300 + levelCoinsReward(0));
    EXPECT_EQ(keys::xp().read(store), levelXpReward(0));
    EXPECT_FALSE(keys::xpLevel().present(store)) << "25 is not a level yet";
  }
  {
    Route::Screens menu(route.snapshot());
    menu.enter(test::kMainMenuScene);
    menu.frames(1);
    EXPECT_EQ(menu.text("/Canvas/Coins/Coin text"), std::to_string(keys::kStartingCoins + 300 + levelCoinsReward(0))) << "the new coins";
    EXPECT_EQ(menu.text("/Canvas/Experience/Bar back/Xp text"), "25 / 100");
  }

  // 2. Level 2.
  {
    json events = battleLeg(2.5, 1, places[1], kBattleLegEnd);
    events.push_back(clickOn(kBattleLegEnd - 3, "Daily rewards close"));
    route.play(events, kBattleLegEnd);
    const ProfileStore store = route.store();
    EXPECT_EQ(keys::victories().read(store), 2);
    EXPECT_EQ(keys::xp().read(store), levelXpReward(0) + levelXpReward(1));
    EXPECT_FALSE(keys::xpLevel().present(store));
  }

  // 3. Level 3; back in the main menu the experience covers level 2 and the track opens.
  {
    json events = battleLeg(2.5, 2, places[2], kBattleLegEnd);
    events.push_back(clickOn(kBattleLegEnd - 4, "Xp rewards close"));  // the track, over the daily-reward panel
    events.push_back(clickOn(kBattleLegEnd - 3, "Daily rewards close"));
    const GameRun run = route.play(events, kBattleLegEnd);
    EXPECT_NE(run.log.find("experience: player level 2 reached"), std::string::npos) << run.log;
    const ProfileStore store = route.store();
    EXPECT_EQ(keys::victories().read(store), 3);
    const int gathered = levelXpReward(0) + levelXpReward(1) + levelXpReward(2);
    ASSERT_GE(gathered, 100);
    EXPECT_EQ(keys::xpLevel().read(store), 2);
    EXPECT_EQ(keys::xp().read(store), gathered - 100) << "the surplus carried over";
    EXPECT_EQ(keys::uCard(8).read(store), 1) << "the track's level-2 card, the dragon, unlocked";
    EXPECT_FALSE(keys::isUnitTypeUnlocked(store, 9)) << "level 3's card waits for level 3";
    EXPECT_EQ(coins.read(store),
              keys::kStartingCoins + 300 + levelCoinsReward(0) + levelCoinsReward(1) + levelCoinsReward(2));
  }
  {
    Route::Screens menu(route.snapshot());
    menu.profile().setInt("firstTimeReward", 1);  // the copy only: no panel over the display
    menu.enter(test::kMainMenuScene);
    menu.frames(1);
    EXPECT_EQ(menu.text("/Canvas/Experience/Badge/Level"), "2");
    EXPECT_EQ(menu.text("/Canvas/Experience/Level caption"), "等级2");
    EXPECT_EQ(menu.text("/Canvas/Experience/Bar back/Xp text"), "30 / 400");
  }

  // 4. The unit type with the most cards, upgraded in the upgrade panel.
  int type = 0, cards = 0, coinsBefore = 0;
  {
    const ProfileStore store = route.store();
    for (int n = 0; n < keys::kAlwaysUnlockedUnitTypes; ++n)
      if (keys::cardsFound(n).read(store) > cards) {
        type = n;
        cards = keys::cardsFound(n).read(store);
      }
    coinsBefore = coins.read(store);
  }
  constexpr int kCardsForLevelTwo = 10;  // the roster's first cardxLevel entry
  constexpr int kCost = 200 * kCardsForLevelTwo;
  ASSERT_GE(cards, kCardsForLevelTwo) << "the first victories' cards are enough for an upgrade";
  ASSERT_GE(coinsBefore, kCost) << "and the coins won pay for it";
  {
    const std::string card = "/Canvas/Upgrade cards panel/Cards/Upgrade card " + std::to_string(type);
    route.play({clickOn(2.5, "Daily rewards close"), clickOn(3.0, "Cards button"), clickOn(4.0, card),
                clickOn(5.5, "Upgrade button"), clickOn(6.5, "Card upgraded OK"), clickOn(7.0, "Upgrade cards close")},
               8.0);
    const ProfileStore store = route.store();
    EXPECT_EQ(keys::unitLevel(type).read(store), 2) << "unit type " << type;
    EXPECT_EQ(keys::cardsFound(type).read(store), cards - kCardsForLevelTwo);
    EXPECT_EQ(coins.read(store), coinsBefore - kCost);
  }

  // 5. A battle again: the type's deck button shows level 2. A type outside the fresh deck is
  //    put into its first slot on the deck screen first.
  constexpr int kDeckSlots = 5;
  const int slot = type < kDeckSlots ? type : 0;
  {
    json events = json::array({clickOn(2.5, "Daily rewards close")});
    double start = 3.0;
    if (type >= kDeckSlots) {
      for (json& e : json::array({clickOn(3.0, "Deck button"), clickOn(4.0, "Deck slot 0 change"),
                                  clickOn(4.5, "Deck card " + std::to_string(type) + " select"),
                                  clickOn(5.0, "Deck close")}))
        events.push_back(e);
      start = 5.5;
    }
    for (json& e : json::array({clickOn(start, "Battle button"), clickOn(start + 1.5, "Level 1"),
                                clickOn(start + 2.0, "Next button"),
                                clickOn(start + 14.0, "/Canvas/_Tutorial/Close button"),
                                clickOn(start + 14.5, "Unit button " + std::to_string(slot))}))
      events.push_back(e);
    route.play(events, start + 16.0);
    const ProfileStore store = route.store();
    EXPECT_EQ(keys::deckCard(slot).read(store), type);
  }
  {
    Route::Screens battle(route.snapshot());
    LevelManager::LevelId = 0;
    battle.enter(test::kBattleScene);
    battle.run(13.f);  // the deck buttons are filled once the opening has shown the unit list
    const std::string button = "/Canvas/Character panel/Character buttons/Unit button " + std::to_string(slot);
    EXPECT_EQ(battle.text(button + "/Level"), "2") << "unit type " << type << " in deck slot " << slot;
    EXPECT_EQ(battle.text(button + "/Stats panel/Name"), GameCharacters::instance->templateStats(type)->Name);
  }
}

}  // namespace
}  // namespace cb
