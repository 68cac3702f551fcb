// A battle second on the wire: the messages a two-player battle of 60 units exchanges in one
// second, encoded and decoded (BM_EncodeDecodeBattleSecond), and the same second sent through a
// host and a client joined over ENet on 127.0.0.1 (BM_LoopbackBattleSecond), which also counts
// the UDP bytes ENet puts around them.
//
// The second, from the rules of the networked battle: 60 units, each fighting unit's target
// position synchronised at every one of the 10 updates of the second; 20 target
// announcements, 20 destination changes, 10 stopped attack animations, 5 castle choices; 15
// archer shots (command, spawned arrow, arrow assignment); 2 units placed by the client
// (command, spawn, tags, their arrival effect) and 5 deaths (death effect, kill command and
// RPC, destroy).

#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "network/MessageCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/NetSession.h"
#include "platform/scene/Registry.h"

namespace cb {
namespace {

constexpr int kUnits = 60;
constexpr int kUpdates = kUnits * 10;

/// Writes one battle second of frames; returns how many.
int writeSecond(std::vector<WireWriter>& out) {
  out.clear();
  auto rpc = [&](std::int32_t id, NetId who) { return &out.emplace_back(beginMessage(MessageKind::Rpc, id, who)); };
  auto cmd = [&](std::int32_t id, NetId who) { return &out.emplace_back(beginMessage(MessageKind::Command, id, who)); };
  using C = CharacterMultiplayerMessages;
  using M = CharacterManagerMultiplayerMessages;
  using A = ArcherMultiplayerMessages;
  for (int i = 0; i < kUpdates; ++i) {
    WireWriter& w = out.emplace_back(beginFrame(MessageKind::StateUpdate));
    w.writeNetId(NetId(10 + i % kUnits));
    w.writePacked(1);
    w.writePacked(0);
    w.writePacked(13);
    w.writePacked(C::kCurrentTargetPositionBit);
    w.writeVec3({float(i), 0, -float(i)});
  }
  for (int i = 0; i < 20; ++i) rpc(C::kRpcRpcSetCurrentTarget, 10 + i)->writeNetId(40 + i);
  for (int i = 0; i < 20; ++i) rpc(C::kRpcRpcChangeDestination, 10 + i)->writeInt(1 + i % 4);
  for (int i = 0; i < 10; ++i) {
    WireWriter* w = rpc(C::kRpcRpcSetAnimation, 10 + i);
    w->writeString("Attacking");
    w->writeBool(false);
  }
  for (int i = 0; i < 5; ++i) {
    WireWriter* w = rpc(C::kRpcRpcSetClosestCastle, 10 + i);
    w->writeVec3({30, 0, float(i)});
    w->writeInt(i % 2);
  }
  auto spawn = [&](NetId id, std::uint32_t asset, bool withUnitState) {
    WireWriter& w = out.emplace_back(beginFrame(MessageKind::Spawn));
    w.writeNetId(id);
    w.writePacked(asset);
    w.writeVec3({1, 2, 3});
    w.writeQuat(glm::quat(1, 0, 0, 0));
    w.writeInt(-1);
    w.writeBool(false);
    w.writePacked(withUnitState ? 1 : 0);
    if (withUnitState) {
      w.writePacked(25);
      w.writeVec3({});
      w.writeVec3({});
      w.writeBool(false);
    }
  };
  for (int i = 0; i < 15; ++i) {
    cmd(A::kCmdCmdShoot, 10 + i)->writeQuat(glm::quat(1, 0, 0, 0));
    spawn(200 + i, 30, false);
    rpc(A::kRpcRpcAssignArrow, 10 + i)->writeNetId(200 + i);
  }
  for (int i = 0; i < 2; ++i) {
    WireWriter* c = cmd(M::kCmdCmdSpawnUnit, 2);
    c->writeVec3({20, 0, float(i)});
    c->writeInt(i);
    spawn(300 + i, 20, true);
    WireWriter* t = rpc(M::kRpcRpcAddTags, 1);
    t->writeNetId(300 + i);
    t->writeString("Player 2 unit");
    t->writeString("Player 1 unit");
    t->writeString("Player 1 castle");
    t->writeColour({0, 0, 1, 1});
    spawn(310 + i, 40, false);
  }
  for (int i = 0; i < 5; ++i) {
    spawn(320 + i, 41, false);
    WireWriter* c = cmd(M::kCmdCmdEnemyUnitKilled, 2);
    c->writeString("Player 1 unit");
    c->writeString("Knight");
    WireWriter* r = rpc(M::kRpcRpcEnemyUnitKilled, 1);
    r->writeString("Player 1 unit");
    r->writeString("Knight");
    out.emplace_back(beginFrame(MessageKind::Destroy)).writeNetId(10 + i);
  }
  for (WireWriter& w : out) finishFrame(w);
  return int(out.size());
}

/// Reads a frame the way the receiver does: header, then every field of its kind.
float readBack(const std::vector<std::uint8_t>& bytes) {
  FrameHeader h = readFrame(bytes);
  WireReader& r = h.body;
  float sum = 0;
  switch (MessageKind(h.kind)) {
    case MessageKind::StateUpdate: {
      r.readNetId();
      for (std::uint32_t n = r.readPacked(); n > 0; --n) {
        r.readPacked();
        WireReader part = r.readPart(r.readPacked());
        const std::uint32_t mask = part.readPacked();
        if (mask & 1) sum += part.readVec3().x;
        if (mask & 2) sum += part.readVec3().x;
        if (mask & 4) sum += part.readBool();
      }
      break;
    }
    default:
      // Arguments are read by kind in their receive routines; here every remaining byte is
      // walked as packed integers, which costs about what reading them does.
      while (!r.atEnd()) sum += float(r.readPacked() & 1);
  }
  return sum;
}

void BM_EncodeDecodeBattleSecond(benchmark::State& state) {
  std::vector<WireWriter> frames;
  std::size_t messages = 0, bytes = 0;
  for (auto _ : state) {
    const int n = writeSecond(frames);
    float sum = 0;
    for (const WireWriter& w : frames) {
      sum += readBack(w.bytes());
      bytes += w.size();
    }
    messages += std::size_t(n);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(std::int64_t(messages));
  state.counters["messages_per_battle_second"] = double(messages) / double(state.iterations());
  state.counters["bytes_per_message"] = double(bytes) / double(messages);
}
BENCHMARK(BM_EncodeDecodeBattleSecond);

// The loopback case sends the second through the real routines: client RPCs from the host's
// units, commands from the client's, and a target position changed on every unit at each update.
struct BenchUnit : CharacterMultiplayerMessages {
  int rpcs = 0;
  void goToClickedPosition(const glm::vec3& p) override { NetworkclickedPosition(p); }
  void RpcSetClosestCastle(const glm::vec3&, int) override { ++rpcs; }
  void RpcSetCurrentTarget(NetId) override { ++rpcs; }
  void RpcChangeDestination(int) override { ++rpcs; }
  void RpcSetAnimation(const std::string&, bool) override { ++rpcs; }
  void RpcResumeAgent() override { ++rpcs; }
};
struct BenchArcher : ArcherMultiplayerMessages {
  int shots = 0;
  void CmdShoot(const glm::quat&) override { ++shots; }
};
CB_COMPONENT(BenchUnit, t) {}
CB_COMPONENT(BenchArcher, t) {}

Template benchTemplate(const char* label, int assetId) {
  return Template::fromJson(label, {{"name", "Unit"},
                                    {"components",
                                     {{{"type", "NetEntity"}, {"assetId", assetId}},
                                      {{"type", "BenchUnit"}},
                                      {{"type", "BenchArcher"}}}}});
}

void BM_LoopbackBattleSecond(benchmark::State& state) {
  Engine hostEngine(EngineOptions{true, 1, {}});
  Engine clientEngine(EngineOptions{true, 1, {}});
  NetSession& host = hostEngine.system<NetSession>();
  NetSession& client = clientEngine.system<NetSession>();
  const Template hostUnit = benchTemplate("bench/host-unit.json", 1), clientUnit = benchTemplate("bench/client-unit.json", 2);
  for (NetSession* s : {&host, &client}) {
    s->registerTemplate(hostUnit);
    s->registerTemplate(clientUnit);
  }
  host.host(0, "127.0.0.1");
  client.join("127.0.0.1", host.port());
  auto pump = [&](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      hostEngine.frame(1.f / 60.f);
      clientEngine.frame(1.f / 60.f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  };
  if (!pump([&] { return client.connected(); })) {
    state.SkipWithError("the client could not join");
    return;
  }
  // Half the units are the client's (with authority), half the host's.
  std::vector<SceneObject*> units;
  for (int i = 0; i < kUnits; ++i) {
    const bool clients = i % 2 == 1;
    SceneObject* o = hostEngine.scene().createFrom(clients ? clientUnit : hostUnit, {float(i), 0, 0}, glm::quat(1, 0, 0, 0));
    host.spawn(o, clients ? client.connection() : kNoConnection);
    units.push_back(o);
  }
  pump([&] { return client.objectCount() == std::size_t(kUnits); });

  int rpcsSeen = 0;
  std::uint64_t messages = 0;
  const auto sent0 = host.udpBytesSent() + client.udpBytesSent();
  const auto payload0 = host.counters().bytesSent + client.counters().bytesSent;
  const auto count0 = host.counters().messagesSent + client.counters().messagesSent;
  float step = 0;
  for (auto _ : state) {
    // 10 updates, each with every unit's target moved, with the second's RPCs and commands spread over them.
    for (int update = 0; update < 10; ++update) {
      step += 1;
      for (SceneObject* o : units) o->get<BenchUnit>()->NetworkcurrentTargetPosition({step, 0, step});
      for (int i = 0; i < 6; ++i) {
        BenchUnit* u = units[(update * 6 + i) % kUnits]->get<BenchUnit>();
        u->CallRpcSetCurrentTarget(units[0]->get<NetEntity>()->netId());
        if (i < 2) u->CallRpcChangeDestination(2);
        if (i == 0) u->CallRpcSetAnimation("Attacking", false);
      }
      // Shots of the client's archers, from the client's copies.
      for (int i = 0; i < 2; ++i)
        if (SceneObject* c = client.objectOf(units[std::size_t(1 + 2 * ((update + i) % (kUnits / 2)))]->get<NetEntity>()->netId()))
          c->get<BenchArcher>()->CallCmdShoot(glm::quat(1, 0, 0, 0));
      // One update interval of frames.
      for (int f = 0; f < 6; ++f) {
        hostEngine.frame(1.f / 60.f);
        clientEngine.frame(1.f / 60.f);
      }
    }
    pump([&] { return host.counters().messagesReceived + client.counters().messagesReceived >=
                      host.counters().messagesSent + client.counters().messagesSent; });
  }
  for (SceneObject* o : units) rpcsSeen += o->get<BenchUnit>()->rpcs;
  messages = host.counters().messagesSent + client.counters().messagesSent - count0;
  const double udp = double(host.udpBytesSent() + client.udpBytesSent() - sent0);
  const double payload = double(host.counters().bytesSent + client.counters().bytesSent - payload0);
  state.SetItemsProcessed(std::int64_t(messages));
  state.counters["messages_per_battle_second"] = double(messages) / double(state.iterations());
  state.counters["payload_bytes_per_message"] = payload / double(messages);
  state.counters["udp_bytes_per_message"] = udp / double(messages);
  benchmark::DoNotOptimize(rpcsSeen);
  client.stop();
  host.stop();
}
BENCHMARK(BM_LoopbackBattleSecond)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace cb

BENCHMARK_MAIN();
