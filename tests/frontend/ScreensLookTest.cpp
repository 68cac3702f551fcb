// Every shipped screen as the player sees it, read from the game's interface dump (--dump-ui):
// no sprite without its picture, no two interactive elements on top of each other, no text
// spilling out of its box, no battle control showing through an end screen; and one coin balance
// wherever it shows.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"

namespace cb {
namespace {

using nlohmann::json;

json clickOn(double t, const std::string& element) { return {{"time", t}, {"clickOn", element}}; }

// The daily-reward panel opens over a fresh profile's main menu.
const json kCloseDaily = clickOn(2.5, "Daily rewards close");
// The battle's opening camera runs about seven seconds; then the tutorial shows.
const json kCloseTutorial = clickOn(7.4, "/Canvas/_Tutorial/Close button");

struct Screen {
  const char* name;
  int scene;
  double seconds;     // the dump is written after this much game time
  json events;        // the input script's events
  int level = -1;     // --level
  std::vector<std::pair<std::string, int>> profile{};  // entries written before the run
  const char* endTitle = nullptr;  // an end screen's title: nothing of the fight may show with it
};

json wonBattle() {
  // The fight of the README's screenshot: five unit types placed in rows, then FIGHT!.
  std::ifstream f(std::filesystem::path(CB_TEST_DIR) / ".." / "docs" / "battle-fight.input.json");
  return json::parse(f)["events"];
}

std::vector<Screen> screens() {
  const json menu = json::array({kCloseDaily});
  auto menuThen = [&](const std::string& opener) { return json::array({kCloseDaily, clickOn(3.5, opener)}); };
  return {
      {"main menu with the daily reward", 1, 4.0, json::array()},
      {"main menu", 1, 4.0, menu},
      // From the start-up scene, which wakes the ad manager: the interstitial, the banner in its
      // slot, the native and the house adverts over the menu.
      {"main menu with its adverts", 0, 6.0,
       json::array({clickOn(2.2, "Simulated interstitial/Close"), clickOn(2.6, "Daily rewards close")})},
      {"upgrade panel", 1, 6.0, menuThen("Cards button")},
      {"deck panel", 1, 5.0, menuThen("Deck button")},
      {"level rewards", 1, 8.0, menuThen("Level rewards button")},
      {"achievements", 1, 5.0, menuThen("Achievements button")},
      {"player profile", 1, 5.0, menuThen("Player card")},
      {"options", 1, 5.0, menuThen("Options button")},
      {"settings", 1, 5.0, menuThen("Settings button")},
      {"rate us", 1, 5.0, menuThen("Rate us button")},
      {"level selection", 2, 3.0, json::array()},
      {"character scene", 4, 3.0, json::array()},
      {"two-player connection menu", 5, 3.0, json::array()},
      {"battle deployment", 3, 9.0, json::array({kCloseTutorial}), 0},
      {"pause", 3, 10.0, json::array({kCloseTutorial, clickOn(9.0, "Pause button")}), 0},
      {"defeat", 3, 14.0, json::array({kCloseTutorial, clickOn(9.0, "Pause button"), clickOn(9.5, "Surrender button")}),
       0, {}, "Defeat"},
      // A level already rewarded: no card reward box between the fight and the victory screen.
      {"victory", 3, 90.0, wonBattle(), 0, {{"levelRewarded0", 1}}, "Victory!"},
  };
}

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

struct Dumped {
  json dump;
  std::string log;
};

Dumped dumpScreen(const Screen& s, test::ScratchDir& dir) {
  const auto profile = dir / "profile.sqlite3";
  for (const auto& [key, value] : s.profile)
    EXPECT_EQ(test::game({"profile", "--profile", profile.string(), "set", key, "int", std::to_string(value)}, dir.path).code,
              0);
  const auto script = dir / "script.json", out = dir / "ui.json";
  std::ofstream(script) << json{{"events", s.events}}.dump();
  std::vector<std::string> args{"--headless", "--seed", "42", "--scene", std::to_string(s.scene), "--frames",
                                std::to_string(int(s.seconds * 60)), "--profile", profile.string(), "--input",
                                script.string(), "--dump-ui", out.string()};
  if (s.level >= 0) args.insert(args.end(), {"--level", std::to_string(s.level)});
  const test::GameRun run = test::game(args, dir.path);
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(run.log.find("the event is skipped"), std::string::npos) << run.log;
  std::ifstream f(out);
  return {f ? json::parse(f) : json::object(), run.log};
}

bool overlap(const json& a, const json& b) {
  const float ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bw = b[2], bh = b[3];
  // A shared edge is not an overlap: a pixel of slack for rounding.
  return ax + 1 < bx + bw && bx + 1 < ax + aw && ay + 1 < by + bh && by + 1 < ay + ah;
}

class ShippedScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(ShippedScreen, ShowsItsPicturesKeepsItsButtonsApartAndFitsItsTexts) {
  const Screen& s = GetParam();
  test::ScratchDir dir;
  const Dumped d = dumpScreen(s, dir);
  ASSERT_TRUE(d.dump.contains("elements")) << d.log;
  const json& elements = d.dump["elements"];
  ASSERT_FALSE(elements.empty());

  std::vector<const json*> reachable;
  for (const json& e : elements) {
    const std::string path = e["path"];
    if (e.contains("picture")) {
      EXPECT_TRUE(e["picture"].get<bool>()) << path << " shows a placeholder: no picture for '" << e["sprite"] << "'";
    }
    if (e.contains("fits")) {
      EXPECT_TRUE(e["fits"].get<bool>()) << path << ": '" << e["text"] << "' (" << e["textSize"] << ") spills out of "
                                          << e["rect"];
    }
    if (e["interactive"].get<bool>() && !e["covered"].get<bool>()) reachable.push_back(&e);
  }
  for (std::size_t i = 0; i < reachable.size(); ++i)
    for (std::size_t j = i + 1; j < reachable.size(); ++j) {
      const json &a = *reachable[i], &b = *reachable[j];
      const std::string pa = a["path"], pb = b["path"];
      if (pb.rfind(pa + "/", 0) == 0 || pa.rfind(pb + "/", 0) == 0) continue;  // a part of its own, like a close button
      EXPECT_FALSE(overlap(a["rect"], b["rect"]))
          << a["path"] << " " << a["rect"] << " and " << b["path"] << " " << b["rect"] << " lie on each other";
    }

  if (!s.endTitle) return;
  bool titled = false;
  for (const json& e : elements) {
    const std::string path = e["path"];
    titled = titled || e.value("text", "") == s.endTitle;
    for (const char* fight : {"/Canvas/Game panel", "/Canvas/Character panel", "/Canvas/CamJoystick", "/Canvas/Minimap",
                              "/Mobile"}) {
      EXPECT_NE(path.rfind(fight, 0), 0u) << path << " shows through the end screen";
    }
  }
  EXPECT_TRUE(titled) << "the end screen is up";
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedScreen, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

std::string textAt(const json& dump, const std::string& path) {
  for (const json& e : dump["elements"])
    if (e["path"] == path) return e.value("text", "");
  return "<" + path + " is not shown>";
}

TEST(CoinBalance, OneNumberOnEveryScreenOfAFreshProfileAndAfterTheDailyReward) {
  test::ScratchDir dir;
  // 1. A fresh profile: the same balance in the main menu, level selection, the character scene
  //    and the upgrade panel.
  struct Where {
    int scene;
    json events;
    const char* path;
  };
  const std::vector<Where> places = {
      {1, json::array(), "/Canvas/Coins/Coin text"},
      {2, json::array(), "/Canvas/Cash/Cash text"},
      {4, json::array(), "/Canvas/Coins/Text"},
      {1, json::array({kCloseDaily, clickOn(3.5, "Cards button")}), "/Canvas/Upgrade cards panel/Coins/Text"},
  };
  for (const Where& w : places) {
    test::ScratchDir fresh;
    const Dumped d = dumpScreen({"balance", w.scene, 5.0, w.events}, fresh);
    EXPECT_EQ(textAt(d.dump, w.path), "500") << "scene " << w.scene;
  }

  // 2. The daily reward's 300 coins: the menu's counter follows at once, and level selection
  //    shows the same balance.
  const Dumped claimed = dumpScreen(
      {"daily", 1, 8.0, json::array({clickOn(3.0, "Claim button"), clickOn(6.5, "/Canvas/Daily rewards/RewardBox/Panel/OK button")})},
      dir);
  EXPECT_EQ(textAt(claimed.dump, "/Canvas/Coins/Coin text"), "800");
  const Dumped selection = dumpScreen({"after", 2, 3.0, json::array()}, dir);
  EXPECT_EQ(textAt(selection.dump, "/Canvas/Cash/Cash text"), "800");
}

}  // namespace
}  // namespace cb
