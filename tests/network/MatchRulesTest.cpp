// The rules of the two-player battle on two real machines (host and client engines joined over
// 127.0.0.1 with the real match scene): sides, destination modes decided by the host and
// applied on both copies, the bomb of either side, kill labels, the result panel, and a
// player leaving mid-match; the touch panel.

#include <gtest/gtest.h>

#include "battle/Castle.h"
#include "network/MatchTestSupport.h"
#include "network/MobileMultiplayer.h"
#include "platform/camera/Camera.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb::test {
namespace {

std::vector<std::string> castleTags(SceneObject& player) {
  std::vector<std::string> out;
  for (SceneObject* c : player.children())
    if (c->get<Castle>()) out.push_back(c->tag());
  return out;
}

std::string textOf(MatchMachine& m, const char* name) {
  SceneObject* o = m.scene().find(name);
  return o && o->get<Text>() ? o->get<Text>()->text : "(none)";
}

TEST(Match, TheHostIsPlayerOneOnBothMachinesAndTheOtherPlayerTwo) {
  MatchPair p;
  using V = std::vector<std::string>;
  const V one{"Player 1 castle", "Player 1 castle"}, two{"Player 2 castle", "Player 2 castle"};
  EXPECT_EQ(castleTags(p.host.own<GameManagerMultiplayer>()->object()), one);
  EXPECT_EQ(castleTags(p.host.other<GameManagerMultiplayer>()->object()), two);
  EXPECT_EQ(castleTags(p.client.own<GameManagerMultiplayer>()->object()), two);
  EXPECT_EQ(castleTags(p.client.other<GameManagerMultiplayer>()->object()), one);
  EXPECT_TRUE(p.host.own<CharacterManagerMultiplayer>()->host);
  EXPECT_FALSE(p.client.own<CharacterManagerMultiplayer>()->host);
  EXPECT_FALSE(p.client.other<CharacterManagerMultiplayer>()->host);
  // Only the own camera is on, and the player at negative x faces the other way.
  EXPECT_TRUE(p.host.own<GameManagerMultiplayer>()->cam->isActive());
  EXPECT_FALSE(p.host.other<GameManagerMultiplayer>()->cam->isActive());
  EXPECT_TRUE(p.client.own<GameManagerMultiplayer>()->cam->isActive());
  EXPECT_FALSE(p.client.other<GameManagerMultiplayer>()->cam->isActive());
  EXPECT_NEAR(p.host.own<GameManagerMultiplayer>()->transform().localEulerAngles().y, 180.f, 0.01f);
  // Both present: the clock runs on both machines.
  EXPECT_EQ(p.host.t.engine.clock().timeScale, 1.f);
  EXPECT_EQ(p.client.t.engine.clock().timeScale, 1.f);
}

TEST(Match, TheHostDecidesEachUnitsModeAndBothCopiesFollow) {
  MatchPair p;
  auto* host = p.host.own<CharacterManagerMultiplayer>();
  auto* remote = p.host.other<CharacterManagerMultiplayer>();
  const auto modeOnBoth = [&](NetId id, int mode) {
    return p.pump([&] {
      auto* a = p.host.unit(id);
      auto* b = p.client.unit(id);
      return a && b && a->destination == mode && b->destination == mode;
    });
  };

  // A unit alone walks to the nearest enemy castle (mode 2).
  host->CmdSpawnUnit({-6, 0, 0}, 0);
  ASSERT_TRUE(p.pump([&] { return p.client.units("Player 1 unit").size() == 1; }));
  const NetId knight = p.client.units("Player 1 unit")[0]->netId();
  EXPECT_TRUE(modeOnBoth(knight, CharacterMultiplayer::kToCastle));

  // An enemy within minAttackDistance is fought (mode 1); the client's copy gets the target.
  remote->CmdSpawnUnit({5, 0, 0}, 3);
  ASSERT_TRUE(modeOnBoth(knight, CharacterMultiplayer::kFight));
  EXPECT_TRUE(p.pump([&] { return bool(p.client.unit(knight)->currentTarget); }));

  // An order sends it to the point (mode 3), and it keeps walking with the enemy in range.
  CharacterManagerMultiplayer::selectionMode = true;
  p.host.unit(knight)->goToClickedPosition({-30, 0, 20});
  ASSERT_TRUE(modeOnBoth(knight, CharacterMultiplayer::kToPoint));
  EXPECT_TRUE(p.pump([&] { return p.client.unit(knight)->goingToClickedPos; })) << "carried by the variables";
  EXPECT_EQ(p.client.unit(knight)->clickedPosition, glm::vec3(-30, 0, 20));
  // At the point and at rest it is resumed, on both machines.
  EXPECT_TRUE(p.pump([&] { return !p.host.unit(knight)->goingToClickedPos && !p.client.unit(knight)->goingToClickedPos; },
                     30));
  CharacterManagerMultiplayer::selectionMode = false;

  // A unit put beside an enemy castle attacks it (mode 4), and each machine wears its own copy down.
  host->CmdSpawnUnit({66, 0, 25}, 0);
  ASSERT_TRUE(p.pump([&] { return p.client.units("Player 1 unit").size() == 2; }));
  const NetId raider = p.client.units("Player 1 unit")[1]->netId();
  EXPECT_TRUE(modeOnBoth(raider, CharacterMultiplayer::kAtCastle));
  const auto castleLives = [](MatchMachine& m) {
    float lives = 0;
    m.scene().forEachWithTag("Player 2 castle", [&](SceneObject* o) { lives += o->get<Castle>()->lives; });
    return lives;
  };
  const float full = 2 * 100.f;
  EXPECT_TRUE(p.pump([&] { return castleLives(p.host) < full - 5 && castleLives(p.client) < full - 5; }));
}

TEST(Match, EitherSidesBombKillsTheOtherSidesUnitsAndTheKillerSeesTheLabel) {
  MatchPair p;
  auto* host = p.host.own<CharacterManagerMultiplayer>();
  auto* remote = p.host.other<CharacterManagerMultiplayer>();
  host->CmdSpawnUnit({-10, 0, 40}, 0);
  remote->CmdSpawnUnit({10, 0, -40}, 0);
  ASSERT_TRUE(p.pump([&] { return p.client.units("Player 1 unit").size() == 1 && p.client.units("Player 2 unit").size() == 1; }));
  const auto labels = [](MatchMachine& m) { return m.scene().find("Kills list")->children().size(); };

  // The host's bomb, on the host at once.
  host->CmdSpawnExplosion(p.host.units("Player 2 unit")[0]->transform().position());
  ASSERT_TRUE(p.pump([&] { return p.host.units("Player 2 unit").empty() && p.client.units("Player 2 unit").empty(); }));
  EXPECT_TRUE(p.pump([&] { return p.client.other<CharacterManagerMultiplayer>()->player1kills == 1; }));
  EXPECT_EQ(host->player1kills, 1);
  EXPECT_EQ(labels(p.host), 1u);
  EXPECT_EQ(labels(p.client), 0u);
  EXPECT_EQ(p.host.scene().find("Kills list")->children()[0]->getInChildren<Text>()->text, "ENEMY KNIGHT KILLED");

  // The client's bomb asks the host, which has charged it by its own account.
  remote->serverBomb = 1.f;
  p.client.own<CharacterManagerMultiplayer>()->CallCmdSpawnExplosion(p.client.units("Player 1 unit")[0]->transform().position());
  ASSERT_TRUE(p.pump([&] { return p.host.units("Player 1 unit").empty() && p.client.units("Player 1 unit").empty(); }));
  EXPECT_TRUE(p.pump([&] { return p.client.other<CharacterManagerMultiplayer>()->player2kills == 1; }));
  EXPECT_EQ(host->player2kills, 1);
  EXPECT_EQ(labels(p.host), 1u);
  EXPECT_EQ(labels(p.client), 1u);
  EXPECT_LT(remote->serverBomb, 0.05f) << "the drop spends the host's account of the charge";
}

TEST(Match, TheResultPanelShowsEachSidesTitleColourKillsAndDuration) {
  MatchPair p;
  struct Case {
    float player1, player2;
    const char *hostTitle, *clientTitle;
  };
  const Case cases[] = {
      {0, 1500, "DEFEAT", "VICTORY"},
      {1500, 0, "VICTORY", "DEFEAT"},
      {0, 0, "DEFEAT", "DEFEAT"},
  };
  const auto colourOf = [](const char* title) {
    return std::string(title) == "VICTORY" ? GameManagerMultiplayer::kVictoryColor : GameManagerMultiplayer::kDefeatColor;
  };
  for (const Case& c : cases) {
    for (MatchMachine* m : {&p.host, &p.client}) {
      GameManagerMultiplayer::battleEnded = false;  // one result per machine; both machines share this process
      m->own<GameManagerMultiplayer>()->endBattle(c.player1, c.player2, 83.44f, 5, 3);
      const bool isHost = m == &p.host;
      const char* title = isHost ? c.hostTitle : c.clientTitle;
      EXPECT_EQ(textOf(*m, "result title"), title) << c.player1 << " / " << c.player2;
      EXPECT_EQ(m->scene().find("Battle result")->get<Image>()->color, colourOf(title));
      EXPECT_EQ(textOf(*m, "duration"), "83.4s");
      EXPECT_EQ(textOf(*m, "killed enemies"), isHost ? "5" : "3");
      EXPECT_EQ(textOf(*m, "killed allies"), isHost ? "3" : "5");
    }
  }
  // A second result changes nothing.
  p.host.own<GameManagerMultiplayer>()->endBattle(1500, 0, 10, 0, 0);
  EXPECT_EQ(textOf(p.host, "duration"), "83.4s");
}

TEST(Match, StrengthsShowWholeNumbersOwnSideLeft) {
  MatchPair p;
  p.host.own<GameManagerMultiplayer>()->object().children()[0]->get<Castle>()->lives = 149.9f;
  p.client.own<GameManagerMultiplayer>()->object().children()[0]->get<Castle>()->lives = 99.9f;
  p.settle(3);
  EXPECT_EQ(textOf(p.host, "Left castle strength text"), "249");
  EXPECT_EQ(textOf(p.client, "Left castle strength text"), "199");
  EXPECT_EQ(textOf(p.client, "Right castle strength text"), "200");
}

TEST(Match, TheTouchPanelHidesUntilBothPlayersAreThere) {
  MatchMachine alone;
  SceneObject* panel = alone.scene().createObject("Mobile multiplayer");
  SceneObject* buttons = alone.scene().createObject("Buttons", panel);
  auto* mobile = panel->add<MobileMultiplayer>();
  mobile->moveCameraButtonDown("left");
  mobile->moveCameraButtonDown("sideways");  // not a direction: nothing
  alone.frame();
  alone.frame();
  // Alone, the buttons are hidden, the held flag stays.
  EXPECT_FALSE(buttons->isActive());
  EXPECT_TRUE(mobile->moveLeft);
  EXPECT_FALSE(mobile->moveRight || mobile->moveUp || mobile->moveDown);
}

TEST(Match, TheTouchPanelMovesTheOwnCameraAndItsDeployModeExcludesTheSelectionMode) {
  MatchPair p;
  SceneObject* panel = p.host.scene().createObject("Mobile multiplayer");
  SceneObject* buttons = p.host.scene().createObject("Buttons", panel);
  auto* mobile = panel->add<MobileMultiplayer>();
  p.settle(2);
  EXPECT_TRUE(buttons->isActive()) << "both players are there";
  Camera* cam = p.host.own<GameManagerMultiplayer>()->cam->get<Camera>();
  const glm::vec3 start = cam->transform().position();
  // Left and right together: the camera stays.
  mobile->moveCameraButtonDown("left");
  mobile->moveCameraButtonDown("right");
  p.settle(5);
  EXPECT_LT(glm::distance(cam->transform().position(), start), 1e-3f);
  mobile->moveCameraButtonUp("right");
  p.settle(5);
  EXPECT_GT(glm::distance(cam->transform().position(), start), 0.1f);
  mobile->moveCameraButtonUp("left");

  // Deploy mode on: the camera is fixed; the selection mode turns it off again, and back.
  auto* own = p.host.own<CharacterManagerMultiplayer>();
  MobileMultiplayer::deployMode = false;
  mobile->toggleDeployMode();
  EXPECT_TRUE(MobileMultiplayer::deployMode);
  EXPECT_FALSE(MobileMultiplayer::camEnabled);
  own->selectCharacters();
  EXPECT_TRUE(CharacterManagerMultiplayer::selectionMode);
  EXPECT_FALSE(MobileMultiplayer::deployMode);
  mobile->toggleDeployMode();
  EXPECT_FALSE(CharacterManagerMultiplayer::selectionMode);
  EXPECT_TRUE(MobileMultiplayer::deployMode);
  mobile->toggleDeployMode();
  EXPECT_TRUE(MobileMultiplayer::camEnabled);
  // The result hides the panel.
  GameManagerMultiplayer::battleEnded = true;
  p.settle(2);
  EXPECT_FALSE(buttons->isActive());
  GameManagerMultiplayer::battleEnded = false;
}

TEST(Match, APlayerLeavingMidMatchFreezesTheOtherWithoutACrash) {
  for (const bool hostLeaves : {false, true}) {
    MatchPair p;
    p.host.own<CharacterManagerMultiplayer>()->CmdSpawnUnit({-6, 0, 0}, 0);
    p.host.other<CharacterManagerMultiplayer>()->CmdSpawnUnit({6, 0, 0}, 0);
    p.settle(20);
    MatchMachine& leaving = hostLeaves ? p.host : p.client;
    MatchMachine& staying = hostLeaves ? p.client : p.host;
    leaving.session().stop();
    EXPECT_TRUE(p.pump([&] { return staying.players() <= 1; })) << (hostLeaves ? "host left" : "client left");
    p.settle(10);
    EXPECT_EQ(staying.t.engine.clock().timeScale, 0.f) << (hostLeaves ? "host left" : "client left");
    EXPECT_FALSE(GameManagerMultiplayer::battleEnded);
  }
}

}  // namespace
}  // namespace cb::test
