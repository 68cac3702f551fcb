#pragma once
// Two machines in one test: a host engine and a client engine, each with its own session, joined
// over ENet on 127.0.0.1 with an ephemeral port; networked test components that record what
// their message bodies receive; and a seeded UDP relay that delays and drops datagrams.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "network/MessageCatalogue.h"
#include "platform/core/Scene.h"
#include "platform/net/NetEntity.h"
#include "platform/net/NetSession.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace cb::test {

// Networked components whose bodies record their arguments (the real bodies are the game's).
struct NetTestDeployer : CharacterManagerMultiplayerMessages {
  std::vector<std::pair<glm::vec3, int>> spawned;
  std::vector<glm::vec3> explosions;
  struct Tags {
    SceneObject* troop;
    std::string tag, attackTag, attackCastleTag;
    glm::vec4 color;
  };
  std::vector<Tags> tags;
  std::vector<std::pair<std::string, std::string>> kills;
  int ownPlayerReady = 0;
  void CmdSpawnUnit(const glm::vec3& p, int unit) override { spawned.emplace_back(p, unit); }
  void CmdSpawnExplosion(const glm::vec3& p) override { explosions.push_back(p); }
  void RpcAddTags(SceneObject* t, const std::string& a, const std::string& b, const std::string& c,
                  const glm::vec4& color) override {
    tags.push_back({t, a, b, c, color});
  }
  void RpcEnemyUnitKilled(const std::string& tag, const std::string& type) override { kills.emplace_back(tag, type); }
  void onOwnPlayerReady() override { ++ownPlayerReady; }
};

struct NetTestMatch : GameManagerMultiplayerMessages {
  std::vector<std::vector<float>> ends;
  void RpcEndBattle(float a, float b, float d, int k1, int k2) override { ends.push_back({a, b, d, float(k1), float(k2)}); }
};

struct NetTestUnit : CharacterMultiplayerMessages {
  std::vector<glm::vec3> orders;
  std::vector<std::pair<glm::vec3, int>> castles;
  std::vector<NetId> targets;
  std::vector<int> destinations;
  std::vector<std::pair<std::string, bool>> animations;
  int resumes = 0;
  void goToClickedPosition(const glm::vec3& p) override {
    orders.push_back(p);
    NetworkgoingToClickedPos(true);
    NetworkclickedPosition(p);
  }
  void RpcSetClosestCastle(const glm::vec3& p, int id) override { castles.emplace_back(p, id); }
  void RpcSetCurrentTarget(NetId id) override { targets.push_back(id); }
  void RpcChangeDestination(int d) override { destinations.push_back(d); }
  void RpcSetAnimation(const std::string& a, bool s) override { animations.emplace_back(a, s); }
  void RpcResumeAgent() override { ++resumes; }
};

struct NetTestBowman : ArcherMultiplayerMessages {
  std::vector<glm::quat> shots;
  void CmdShoot(const glm::quat& q) override { shots.push_back(q); }
};

inline Template playerTemplate() {
  return Template::fromJson("net-test/player.json", nlohmann::json::parse(R"({
    "name": "Player", "components": [{"type": "NetEntity", "assetId": 1}, {"type": "NetTestDeployer"},
                                     {"type": "NetTestMatch"}]})"));
}
inline Template unitTemplate() {
  return Template::fromJson("net-test/unit.json", nlohmann::json::parse(R"({
    "name": "Unit", "components": [{"type": "NetEntity", "assetId": 2}, {"type": "NetTestUnit"},
                                   {"type": "NetTestBowman"}]})"));
}
inline Template effectTemplate() {
  return Template::fromJson("net-test/effect.json", nlohmann::json::parse(R"({
    "name": "Effect", "components": [{"type": "NetEntity", "assetId": 3}]})"));
}

/// One machine: an engine with a session that knows the test templates.
struct Machine {
  TestEngine t;
  NetSession& session = t.engine.system<NetSession>();
  Machine() {
    session.registerTemplate(unitTemplate());
    session.registerTemplate(effectTemplate());
    session.setPlayerTemplate(playerTemplate(), {{-20, 0, 0}, {20, 0, 0}});
  }
  void frame() { t.engine.frame(kFrame); }
  /// This machine's copies of the player objects: its own first.
  SceneObject* player(bool own) {
    for (SceneObject* o : t.engine.scene().roots())
      if (!o->destroyed())
        if (auto* e = o->get<NetEntity>(); e && e->isPlayer() && e->isOwnPlayer() == own) return o;
    return nullptr;
  }
  template <class T>
  T* own() {
    SceneObject* p = player(true);
    return p ? p->get<T>() : nullptr;
  }
  template <class T>
  T* other() {
    SceneObject* p = player(false);
    return p ? p->get<T>() : nullptr;
  }
};

/// Runs frames on every machine (and calls `between` after each round) until `done` holds or
/// `seconds` of wall time have passed. Returns whether it held.
inline bool pumpUntil(std::vector<Machine*> machines, const std::function<bool()>& done, double seconds = 5,
                      const std::function<void()>& between = {}) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    for (Machine* m : machines) m->frame();
    if (between) between();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

/// A host and a joined client.
struct Pair {
  Machine host, client;
  explicit Pair(bool connect = true) {
    if (!connect) return;
    EXPECT_TRUE(host.session.host(0, "127.0.0.1"));
    EXPECT_TRUE(client.session.join("127.0.0.1", host.session.port()));
    EXPECT_TRUE(joined()) << client.session.status();
  }
  bool joined() {
    return pumpUntil({&host, &client}, [&] { return client.player(true) && client.player(false) && host.player(false); });
  }
  /// Frames until both sides have handled everything in flight (bounded).
  void settle(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      host.frame();
      client.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

/// A UDP relay between a client and a host on 127.0.0.1 that drops a share of the datagrams and
/// delays the others, both ways, from a seeded generator. Driven by pump() from the test loop.
class UdpRelay {
 public:
  UdpRelay(std::uint16_t hostPort, unsigned seed, double loss, int delayMs, int jitterMs)
      : rng_(seed), loss_(loss), delayMs_(delayMs), jitterMs_(jitterMs) {
    front_ = openSocket();
    back_ = openSocket();
    host_ = loopback(hostPort);
  }
  ~UdpRelay() {
    ::close(front_);
    ::close(back_);
  }
  /// Where the client joins.
  std::uint16_t port() const { return boundPort(front_); }
  int forwarded() const { return forwarded_; }
  /// From now on drop this share of the datagrams (1: the line is cut).
  void setLoss(double loss) { loss_ = loss; }
  int dropped() const { return dropped_; }

  void pump() {
    using clock = std::chrono::steady_clock;
    std::uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n;
    while ((n = ::recvfrom(front_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
      client_ = from;
      queue(back_, host_, buf, std::size_t(n));
      len = sizeof from;
    }
    while ((n = ::recvfrom(back_, buf, sizeof buf, MSG_DONTWAIT, nullptr, nullptr)) > 0)
      if (client_) queue(front_, *client_, buf, std::size_t(n));
    const auto now = clock::now();
    while (!due_.empty() && due_.front().at <= now) {
      const Datagram& d = due_.front();
      ::sendto(d.socket, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
      due_.pop_front();
    }
  }

 private:
  struct Datagram {
    std::chrono::steady_clock::time_point at;
    int socket;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
  };
  void queue(int socket, const sockaddr_in& to, const std::uint8_t* b, std::size_t n) {
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < loss_) {
      ++dropped_;
      return;
    }
    ++forwarded_;
    const int ms = delayMs_ + std::uniform_int_distribution<int>(0, jitterMs_)(rng_);
    Datagram d{std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), socket, to, {b, b + n}};
    // Keep the queue in delivery order; equal times keep their arrival order.
    auto at = due_.end();
    while (at != due_.begin() && std::prev(at)->at > d.at) --at;
    due_.insert(at, std::move(d));
  }
  static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int openSocket() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
  }
  static std::uint16_t boundPort(int s) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
  }
  std::mt19937 rng_;
  double loss_;
  int delayMs_, jitterMs_;
  int front_ = -1, back_ = -1;
  sockaddr_in host_{};
  std::optional<sockaddr_in> client_;
  std::deque<Datagram> due_;
  int forwarded_ = 0, dropped_ = 0;
};

}  // namespace cb::test
