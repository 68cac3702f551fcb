/*
 * Drives whole matches from the calling thread: nothing here advances an engine except a call to
 * frame(), so the machines are stepped in turn and messages need rounds on both sides to take
 * effect. The finders search the current scene on each call, so their results follow spawns and
 * removals. Static members of the game classes are shared by the machines, as they live in one
 * process.
 */
#pragma once
// Matches in one test: machines that load the real match scene and host or join through its
// network hub on 127.0.0.1, and finders for what each machine's copy of the match holds.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/SceneTable.h"
#include "network/CharacterManagerMultiplayer.h"
#include "network/CharacterMultiplayer.h"
#include "network/GameManagerMultiplayer.h"
#include "platform/core/Scene.h"
#include "platform/net/NetHub.h"
#include "platform/net/NetSession.h"
#include "support/TestEngine.h"

namespace cb::test {

/// One machine with the match scene loaded.
struct MatchMachine {
  TestEngine t;
  MatchMachine() {
    EXPECT_TRUE(t.engine.scenes().loadNow(kMatchScene)) << "assets/scenes/match.json does not load";
  }
  Scene& scene() { return t.engine.scene(); }
  NetHub& hub() { return *scene().findComponent<NetHub>(); }
  NetSession& session() { return t.engine.system<NetSession>(); }
  // Steps by the fixed kFrame whatever real time has passed, so limits given in seconds elsewhere
  // do not measure game time.
  void frame() { t.engine.frame(kFrame); }

  // Null while this machine has no player of its own. The same player is found by other() on the
  // opposite machine.
  template <class T>
  T* own() {
    for (T* c : scene().findComponents<T>())
      if (c->isOwnPlayer()) return c;
    return nullptr;
  }
  template <class T>
  T* other() {
    for (T* c : scene().findComponents<T>())
      if (!c->isOwnPlayer()) return c;
    return nullptr;
  }
  int players() { return int(scene().findComponents<GameManagerMultiplayer>().size()); }
  std::vector<CharacterMultiplayer*> units(const char* tag) {
    std::vector<CharacterMultiplayer*> out;
    scene().forEachWithTag(tag, [&](SceneObject* o) {
      if (auto* u = o->get<CharacterMultiplayer>()) out.push_back(u);
    });
    return out;
  }
  // Ids match across machines, so one read from the client's copy finds the host's copy too. Null
  // if the object is gone or is no unit.
  CharacterMultiplayer* unit(NetId id) {
    SceneObject* o = session().objectOf(id);
    return o ? o->get<CharacterMultiplayer>() : nullptr;
  }
};

inline bool pumpMachines(const std::vector<MatchMachine*>& machines, const std::function<bool()>& done,
                         double seconds = 10, const std::function<void()>& between = {}) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    for (MatchMachine* m : machines) m->frame();
    if (between) between();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  // With zero seconds the loop never runs, and this is the only check.
  return done();
}

/// A host and a joined client, both players present on both machines.
struct MatchPair {
  MatchMachine host, client;
  MatchPair() {
    // Port 0 lets the system pick a free one; the client reads the real number from the host's
    // session, so hosting comes first.
    host.hub().port = 0;
    host.hub().bindAddress = "127.0.0.1";
    host.hub().hostGame();
    EXPECT_EQ(host.session().role(), NetSession::Role::Host) << host.hub().status();
    client.hub().addressField = nullptr;
    client.hub().address = "127.0.0.1";
    client.hub().port = host.session().port();
    client.hub().joinGame();
    EXPECT_TRUE(pump([&] { return host.players() == 2 && client.players() == 2; })) << client.hub().status();
    settle();
  }
  bool pump(const std::function<bool()>& done, double seconds = 10) { return pumpMachines({&host, &client}, done, seconds); }
  // Runs a fixed number of rounds with no condition, which suits checks that something stays
  // unchanged.
  void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
      host.frame();
      client.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

}  // namespace cb::test
