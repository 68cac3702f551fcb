// A hostile client against a real host: a bare peer that joins the match and then sends what
// no honest client would. The match goes on, and nothing it sent changes the host's state.

#include <cmath>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "net/RawPeer.h"
#include "network/MatchTestSupport.h"
#include "store/StoreTestSupport.h"

namespace cb::test {
namespace {

using Deployer = CharacterManagerMultiplayerMessages;

struct HostileMatch {
  MatchMachine host;
  std::unique_ptr<RawPeer> raw;
  HostileMatch() {
    host.hub().port = 0;
    host.hub().bindAddress = "127.0.0.1";
    host.hub().hostGame();
    raw = std::make_unique<RawPeer>(host.session().port());
    EXPECT_TRUE(pump([&] { return raw->connected; }));
    raw->send(hello(kProtocolName, kProtocolVersion));
    EXPECT_TRUE(pump([&] { return host.players() == 2; }));
  }
  bool pump(const std::function<bool()>& done, double seconds = 5) {
    return pumpMachines({&host}, done, seconds, [&] { raw->service(); });
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      host.frame();
      raw->service();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  Bytes command(std::int32_t id, NetId target, const std::function<void(WireWriter&)>& args) {
    WireWriter w = beginMessage(MessageKind::Command, id, target);
    args(w);
    return frameBytes(std::move(w));
  }
  Bytes spawnUnit(NetId player, glm::vec3 at, int unit) {
    return command(Deployer::kCmdCmdSpawnUnit, player, [&](WireWriter& w) {
      w.writeVec3(at);
      w.writeInt(unit);
    });
  }
};

TEST(HostileClient, CommandsItCouldNotHaveSentChangeNothingOnTheHost) {
  LogCapture log;
  HostileMatch m;
  auto* hostPlayer = m.host.own<CharacterManagerMultiplayer>();
  auto* hostile = m.host.other<CharacterManagerMultiplayer>();
  ASSERT_TRUE(hostPlayer && hostile);
  ASSERT_TRUE(hostPlayer->host);
  ASSERT_GT(hostile->transform().position().x, 0.f) << "the remote player's half is x > 0";

  // The host's own army, and the state a hostile client must not touch.
  hostPlayer->CmdSpawnUnit({-20, 0, 5}, 0);
  hostPlayer->CmdSpawnUnit({-20, 0, -5}, 3);
  m.run(5);
  const auto own = m.host.units("Player 1 unit");
  ASSERT_EQ(own.size(), 2u);
  const NetId ownUnit = own[0]->netId();
  const NetId player = hostile->netId();
  auto* match = m.host.own<GameManagerMultiplayer>();
  const float castlesBefore = match->player1CastleStrength + match->player2CastleStrength;
  const float goldBefore = hostPlayer->gold;

  Bytes nanSpawn = m.spawnUnit(player, {30, 0, 0}, 0);
  nanSpawn[nanSpawn.size() - 3] = 0xff, nanSpawn[nanSpawn.size() - 2] = 0xff;  // z becomes a NaN
  struct Case {
    const char* what;
    Bytes bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"a unit on the host's half", m.spawnUnit(player, {-30, 0, 0}, 0), "is not on the sender's half"},
      {"a unit in the middle strip", m.spawnUnit(player, {1.5f, 0, 0}, 0), "is not on the sender's half"},
      {"a negative deck index", m.spawnUnit(player, {30, 0, 0}, -1), "deck index -1 is not 0 to 5"},
      {"a deck index past the deck", m.spawnUnit(player, {30, 0, 0}, 6), "deck index 6 is not 0 to 5"},
      {"a NaN position", nanSpawn, "is not finite"},
      {"a unit for the host's player object", m.spawnUnit(hostPlayer->netId(), {30, 0, 0}, 0),
       "has no authority over object"},
      {"a forged kill", m.command(Deployer::kCmdCmdEnemyUnitKilled, player, [](WireWriter& w) {
         w.writeString("Player 1 unit");
         w.writeString("Knight");
       }), "CmdEnemyUnitKilled from player object"},
      {"a bomb that is not charged", m.command(Deployer::kCmdCmdSpawnExplosion, player,
                                               [](WireWriter& w) { w.writeVec3({-20, 0, 0}); }),
       "charged by the host's account"},
      {"an order for the host's unit",
       m.command(CharacterMultiplayerMessages::kCmdCmdGoToClickedPosition, ownUnit,
                 [](WireWriter& w) { w.writeVec3({60, 0, 0}); }),
       "has no authority over object"},
  };
  for (const Case& c : cases) {
    log.clear();
    m.raw->send(c.bytes);
    EXPECT_TRUE(m.pump([&] { return log.text().find(c.logged) != std::string::npos; }, 3))
        << c.what << ": expected a log line with '" << c.logged << "'; got:\n" << log.text();
    EXPECT_TRUE(m.host.units("Player 2 unit").empty()) << c.what;
  }

  // A flood of spawns it can afford one of: the rate limit and the host's account of its gold
  // (the starting gold and one income step of slack) bound what it gets.
  log.clear();
  for (int i = 0; i < 300; ++i) m.raw->send(m.spawnUnit(player, {30, 0, float(i % 20) - 10}, 0), false);
  enet_host_flush(m.raw->enet);
  m.run(120);
  const auto theirs = m.host.units("Player 2 unit");
  const int affordable = int((hostile->gold + float(hostile->addGold)) / float(hostile->troops[0].troopCosts)) +
                         int(hostile->addGold * 2 / hostile->troops[0].troopCosts);
  EXPECT_GE(theirs.size(), 1u);
  EXPECT_LE(int(theirs.size()), std::min(affordable, CharacterManagerMultiplayer::kMaxCommandsPerSecond * 2));
  EXPECT_NE(log.text().find("commands in a second"), std::string::npos) << log.text();
  for (CharacterMultiplayer* u : theirs) EXPECT_GT(u->transform().position().x, 2.f);

  // The host's own state is as it was, and the match goes on with the peer still in it.
  EXPECT_EQ(m.host.units("Player 1 unit").size(), 2u);
  for (CharacterMultiplayer* u : m.host.units("Player 1 unit")) EXPECT_GE(u->lives, 1.f);
  EXPECT_EQ(hostPlayer->player1kills + hostPlayer->player2kills, 0);
  // Its gold moved by its own income only.
  EXPECT_GE(hostPlayer->gold, goldBefore);
  EXPECT_EQ(std::fmod(hostPlayer->gold - goldBefore, float(hostPlayer->addGold)), 0.f);
  EXPECT_FLOAT_EQ(match->player1CastleStrength + match->player2CastleStrength, castlesBefore);
  EXPECT_EQ(m.host.session().remotePlayers(), 1);
  EXPECT_EQ(m.host.players(), 2);
  EXPECT_GT(hostile->refusedCommands(), 0);
}

}  // namespace
}  // namespace cb::test
