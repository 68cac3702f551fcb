// Two game processes play a whole match over 127.0.0.1, each with its match bot: directly,
// and through a relay that delays every datagram by 100 ms and drops 5 % of them. Both sides
// must agree on the result; what went over the wire must be the catalogue's messages only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/NetTestSupport.h"
#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"

namespace cb::test {
namespace {

// Game time runs at this many times real time on both sides.
constexpr const char* kSpeed = "3";
constexpr const char* kMaxSeconds = "240";

std::uint16_t freeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

nlohmann::json resultOf(const GameRun& r) {
  std::string last;
  std::istringstream lines(r.log);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') last = line;
  return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
}

struct Match {
  nlohmann::json host, client;
};

/// A match between two processes; the client joins `joinPort` (the host's, or a relay's).
/// `whileRunning` runs on this thread until both have ended.
Match play(std::uint16_t hostPort, std::uint16_t joinPort, const std::function<void()>& whileRunning = {}) {
  ScratchDir hostDir, clientDir;
  ScopedEnv data("XDG_DATA_HOME", hostDir.path.c_str());
  GameRun host, client;
  std::atomic<int> running{2};
  std::thread h([&] {
    host = game({"host", "--port", std::to_string(hostPort), "--bind", "127.0.0.1", "--seed", "3", "--speed", kSpeed,
                 "--max-seconds", kMaxSeconds, "--timeout", "280", "--json"},
                hostDir.path);
    --running;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::thread c([&] {
    client = game({"join", "127.0.0.1:" + std::to_string(joinPort), "--seed", "5", "--speed", kSpeed, "--timeout",
                   "280", "--json"},
                  clientDir.path);
    --running;
  });
  while (running > 0) {
    if (whileRunning) whileRunning();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  h.join();
  c.join();
  EXPECT_EQ(host.code, 0) << host.log.substr(host.log.size() > 4000 ? host.log.size() - 4000 : 0);
  EXPECT_EQ(client.code, 0) << client.log.substr(client.log.size() > 4000 ? client.log.size() - 4000 : 0);
  return {resultOf(host), resultOf(client)};
}

/// The largest distance between the two machines' copies of one unit at the end.
double largestGap(const Match& m) {
  double gap = 0;
  for (const auto& [id, h] : m.host["units"].items())
    if (m.client["units"].contains(id)) {
      const auto& c = m.client["units"][id];
      gap = std::max(gap, std::hypot(h[0].get<double>() - c[0].get<double>(), h[1].get<double>() - c[1].get<double>()));
    }
  return gap;
}

void expectAgreement(const Match& m) {
  ASSERT_TRUE(m.host.is_object() && m.client.is_object());
  const std::string ht = m.host["title"], ct = m.client["title"];
  // The host's VICTORY is the client's DEFEAT; both lose when both castles fall in one frame.
  EXPECT_TRUE((ht == "VICTORY" && ct == "DEFEAT") || (ht == "DEFEAT" && ct == "VICTORY") ||
              (ht == "DEFEAT" && ct == "DEFEAT"))
      << ht << " / " << ct;
  if (ht == "DEFEAT" && ct == "DEFEAT") {
    EXPECT_LE(m.host["player1Castle"].get<float>(), 0.f);
    EXPECT_LE(m.host["player2Castle"].get<float>(), 0.f);
  }
  // Kill counts mirrored, the same duration in the "83.4s" form.
  EXPECT_EQ(m.host["killedEnemies"], m.client["killedAllies"]);
  EXPECT_EQ(m.host["killedAllies"], m.client["killedEnemies"]);
  EXPECT_EQ(m.host["duration"], m.client["duration"]);
  EXPECT_TRUE(std::regex_match(m.host["duration"].get<std::string>(), std::regex(R"(\d+\.\ds)"))) << m.host["duration"];
  EXPECT_GT(m.host["placed"].get<int>(), 0);
  EXPECT_GT(m.client["placed"].get<int>(), 0);

  // The wire: the client sends hello and commands only; the host its layer's messages and the
  // catalogue's RPCs. State updates carry the three small variables of a unit, nothing the
  // size of a position stream; no message kind carries positions or lives of units.
  const std::set<std::string> clientKinds{"hello", "CmdSpawnUnit", "CmdSpawnExplosion", "CmdShoot",
                                          "CmdGoToClickedPosition"};
  const std::set<std::string> hostKinds{"welcome",           "spawn",          "destroy",          "authority",
                                        "state update",      "RpcAddTags",     "RpcEnemyUnitKilled",
                                        "RpcSetClosestCastle", "RpcSetCurrentTarget", "RpcChangeDestination",
                                        "RpcSetAnimation",   "RpcResumeAgent", "RpcAssignArrow", "RpcEndBattle"};
  for (const auto& [kind, c] : m.client["sent"].items()) EXPECT_TRUE(clientKinds.count(kind)) << "client sent " << kind;
  for (const auto& [kind, c] : m.host["sent"].items()) EXPECT_TRUE(hostKinds.count(kind)) << "host sent " << kind;
  const auto& updates = m.host["sent"]["state update"];
  ASSERT_TRUE(updates.is_object());
  // Frame header 4, network id up to 5, a part count and size, the mask and at most two
  // vectors and a bool: 40 bytes at the most, far below positions of every unit.
  EXPECT_LE(updates["bytes"].get<double>() / updates["messages"].get<double>(), 40.0);
  ::testing::Test::RecordProperty("battleSeconds", std::to_string(m.host["battleSeconds"].get<double>()));
  ::testing::Test::RecordProperty("largestGap", std::to_string(largestGap(m)));
  std::cout << "match: " << ht << " / " << ct << " after " << m.host["duration"] << ", kills "
            << m.host["killedEnemies"] << "/" << m.host["killedAllies"] << ", largest position gap "
            << largestGap(m) << " over " << m.host["units"].size() << " host and " << m.client["units"].size()
            << " client copies\n";
}

TEST(MatchEndToEnd, TwoProcessesPlayToAnAgreedEnd) {
  const std::uint16_t port = freeUdpPort();
  expectAgreement(play(port, port));
}

TEST(MatchEndToEnd, TheResultStillAgreesThroughADelayingLossyRelay) {
  const std::uint16_t port = freeUdpPort();
  UdpRelay relay(port, 42, 0.05, 100, 0);
  const Match m = play(port, relay.port(), [&] { relay.pump(); });
  EXPECT_GT(relay.dropped(), 0);
  expectAgreement(m);
}

}  // namespace
}  // namespace cb::test
