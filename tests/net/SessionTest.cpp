// The session between a host and a client on 127.0.0.1: joining, spawning with state and
// authority, destruction, synchronised variables, leaving; refusals; hostile and broken input
// from a raw ENet peer; and the reliable channel through a lossy, slow relay.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "net/RawPeer.h"
#include "store/StoreTestSupport.h"

namespace cb::test {
namespace {

struct Hosted {
  Machine host;
  // EXPECT rather than ASSERT, because a gtest ASSERT returns from the enclosing function and does
  // not compile in a constructor. A failed start is therefore reported but the test carries on.
  Hosted() { EXPECT_TRUE(host.session.host(0, "127.0.0.1")); }
  // Runs the host and services the raw peer in the same loop. The raw peer has no thread, and ENet
  // connects, acknowledges and receives only while it is serviced. A `done` that returns false
  // turns this into a plain wait of `seconds`, and the result is then ignored.
  bool pump(RawPeer& raw, const std::function<bool()>& done, double seconds = 5) {
    return pumpUntil({&host}, done, seconds, [&] { raw.service(); });
  }
  /// A raw peer that has said a valid hello and been welcomed.
  std::unique_ptr<RawPeer> greeted() {
    auto raw = std::make_unique<RawPeer>(host.session.port());
    // The hello has to wait for the connect event, since ENet does not queue a packet on a peer
    // that is still connecting.
    EXPECT_TRUE(pump(*raw, [&] { return raw->connected; }));
    raw->send(hello(kProtocolName, kProtocolVersion));
    // The host's object for the remote player is the sign that the hello was accepted, so tests
    // that call greeted() can use that object at once.
    EXPECT_TRUE(pump(*raw, [&] { return host.player(false) != nullptr; }));
    return raw;
  }
};

TEST(Session, SpawnCarriesInitialStateAuthorityAndTheOwnPlayer) {
  Pair p;
  // The host counts as a client too, because it plays in its own match; the joined machine runs
  // the client side alone.
  EXPECT_TRUE(p.host.session.serverRunning() && p.host.session.clientRunning());
  EXPECT_TRUE(!p.client.session.serverRunning() && p.client.session.clientRunning());
  EXPECT_EQ(p.host.session.remotePlayers(), 1);
  // One player object per connection, at its start, its own player set up on its own machine.
  EXPECT_EQ(p.host.player(true)->transform.position(), glm::vec3(-20, 0, 0));
  EXPECT_EQ(p.client.player(true)->transform.position(), glm::vec3(20, 0, 0));
  EXPECT_EQ(p.client.player(false)->transform.position(), glm::vec3(-20, 0, 0));
  // The counter must be 1 on the machine that owns the player and 0 on the copy the other machine
  // holds. That catches a set-up that runs twice as well as one that runs for the wrong player.
  EXPECT_EQ(p.host.own<NetTestDeployer>()->ownPlayerReady, 1);
  EXPECT_EQ(p.client.own<NetTestDeployer>()->ownPlayerReady, 1);
  EXPECT_EQ(p.client.other<NetTestDeployer>()->ownPlayerReady, 0);
  EXPECT_EQ(p.host.other<NetTestDeployer>()->ownPlayerReady, 0);
  EXPECT_TRUE(p.client.player(true)->get<NetEntity>()->ownedHere());
  EXPECT_FALSE(p.client.player(false)->get<NetEntity>()->ownedHere());
  EXPECT_FALSE(p.host.player(false)->get<NetEntity>()->ownedHere());

  // A unit with state set before the spawn, owned by nobody but the host.
  SceneObject* unit = p.host.t.scene().createFrom(unitTemplate(), {3, 0, 4}, glm::quat(1, 0, 0, 0));
  auto* u = unit->get<NetTestUnit>();
  // These values are set before spawn() and are not touched again before the client's copy is
  // checked, so they can reach the client only as part of the object's initial state.
  u->NetworkclickedPosition({1, 2, 3});
  u->NetworkgoingToClickedPos(true);
  ASSERT_TRUE(p.host.session.spawn(unit));
  const NetId id = unit->get<NetEntity>()->netId();
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return p.client.session.objectOf(id); }));
  SceneObject* copy = p.client.session.objectOf(id);
  auto* c = copy->get<NetTestUnit>();
  // No pumping happens between the copy appearing and these checks: the state must already be
  // there when the object becomes visible, not in a later update.
  EXPECT_EQ(c->clickedPosition, glm::vec3(1, 2, 3));
  EXPECT_TRUE(c->goingToClickedPos);
  EXPECT_FALSE(copy->get<NetEntity>()->ownedHere());
  EXPECT_FALSE(copy->get<NetEntity>()->onServer());

  // A command for an object the client has no authority over is not sent.
  {
    LogCapture log;
    // The refusal here comes from the client's own check, so it shows in the log straight away,
    // without a frame on either machine.
    c->CallCmdGoToClickedPosition({0, 0, 0});
    EXPECT_NE(log.text().find("command CmdGoToClickedPosition not sent: this client has no authority over object"),
              std::string::npos)
        << log.text();
  }
  // Authority handed over, then the command goes through.
  p.host.session.setOwner(*unit->get<NetEntity>(), p.client.session.connection());
  // Ownership changes on the host first and the client learns of it by message. Calling the
  // command before ownedHere() turns true would run into the same local refusal as above.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return copy->get<NetEntity>()->ownedHere(); }));
  c->CallCmdGoToClickedPosition({8, 0, 8});
  // `u` is the host's object and `c` the client's copy, so an entry in u->orders proves that the
  // command crossed the connection.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return !u->orders.empty(); }));

  // The order changed two variables on the host; the next update carries them.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return c->clickedPosition == glm::vec3(8, 0, 8); }));
  // This change starts on the host with no command behind it, so the setter alone must be enough
  // to have the variable sent.
  u->NetworkcurrentTargetPosition({-5, 0, 6});
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return c->currentTargetPosition == glm::vec3(-5, 0, 6); }));

  // A server-spawned effect appears; a destroyed object goes on the client too.
  SceneObject* effect = p.host.t.scene().createFrom(effectTemplate(), {0, 2, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(p.host.session.spawn(effect));
  const NetId effectId = effect->get<NetEntity>()->netId();
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return p.client.session.objectOf(effectId); }));
  // The object is destroyed through the scene, not the session, and the client must still be told.
  // From here on `unit`, `u`, `copy` and `c` point to objects that are gone; the ids remain
  // usable.
  p.host.t.scene().destroy(unit);
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return !p.client.session.objectOf(id); }));
  // The effect must outlive the unit, which shows that the removal went by network id and did not
  // clear everything spawned.
  EXPECT_NE(p.client.session.objectOf(effectId), nullptr);
}

TEST(Session, TheHostRefusesACommandFromAConnectionWithoutAuthority) {
  Pair p;
  SceneObject* unit = p.host.t.scene().createFrom(unitTemplate(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Spawned with the client as owner, so the client has authority from the start and its local
  // check will let the command out.
  ASSERT_TRUE(p.host.session.spawn(unit, p.client.session.connection()));
  const NetId id = unit->get<NetEntity>()->netId();
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return p.client.session.objectOf(id); }));
  // The host takes authority back; the client sends before it hears of it.
  p.host.session.setOwner(*unit->get<NetEntity>(), kNoConnection);
  // The client has not run a frame since the host took authority back, so it still believes it
  // owns the unit. Pumping the client before this call could deliver the change, and the command
  // would then stop at the client without testing the host.
  p.client.session.objectOf(id)->get<NetTestUnit>()->CallCmdGoToClickedPosition({1, 0, 1});
  // One client frame sends the queued command. After that the host is pumped alone, so the refusal
  // found in the log is the host's.
  p.client.frame();
  LogCapture log;
  ASSERT_TRUE(pumpUntil({&p.host}, [&] { return log.text().find("no authority") != std::string::npos; }));
  EXPECT_NE(log.text().find("error: net: dropped a command of "), std::string::npos) << log.text();
  // The match stops at the colon because the client's port differs from run to run.
  EXPECT_NE(log.text().find("from connection 1 (127.0.0.1:"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("CmdGoToClickedPosition: connection 1 has no authority over object " + std::to_string(id) +
                            " ('Unit')"),
            std::string::npos)
      << log.text();
  EXPECT_TRUE(unit->get<NetTestUnit>()->orders.empty());
}

TEST(Session, LeavingCleansUpOnBothSides) {
  {
    Pair p;
    p.client.session.stop();
    EXPECT_EQ(p.client.session.role(), NetSession::Role::Off);
    EXPECT_EQ(p.client.player(true), nullptr);  // its copies went with the session
    // The client has stopped and is not pumped, so the host has to notice the departure from what
    // stop() already sent.
    ASSERT_TRUE(pumpUntil({&p.host}, [&] { return p.host.player(false) == nullptr; }));
    EXPECT_EQ(p.host.session.remotePlayers(), 0);
    EXPECT_NE(p.host.session.status().find("left"), std::string::npos);
    // The seat is free again, and the player who joins it (a new connection) stands where a
    // remote player starts, not on the host's start.
    ASSERT_TRUE(p.client.session.join("127.0.0.1", p.host.session.port()));
    ASSERT_TRUE(p.joined());
    EXPECT_EQ(p.host.player(false)->transform.position(), glm::vec3(20, 0, 0));
    EXPECT_EQ(p.client.player(true)->transform.position(), glm::vec3(20, 0, 0));
    EXPECT_EQ(p.client.player(false)->transform.position(), glm::vec3(-20, 0, 0));
  }
  {
    Pair p;
    p.host.session.stop();
    // The mirror case: here the host is the one that is gone, and the client must fall back to Off
    // by itself and drop its copies.
    ASSERT_TRUE(pumpUntil({&p.client}, [&] { return p.client.session.role() == NetSession::Role::Off; }));
    EXPECT_EQ(p.client.player(false), nullptr);
    EXPECT_EQ(p.client.session.status(), "the host connection closed by the other side");
    EXPECT_NE(p.host.player(true), nullptr);  // the host keeps its own objects
  }
}

TEST(Session, WhatTheHostSentJustBeforeItStopsStillArrives) {
  // The end of a match: the host sends its last calls and stops in the same frame. The stop
  // lets the queued messages arrive before it disconnects, rather than throwing them away. The
  // client answers on a thread of its own, as a second machine would while the host waits.
  Hosted h;
  std::unique_ptr<RawPeer> raw = h.greeted();
  SceneObject* unit = h.host.t.scene().createFrom(unitTemplate(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(h.host.session.spawn(unit));
  // A fixed wait of 0.1 seconds, with a condition that is never met, to get the spawn traffic out
  // of the way before the calls are counted.
  h.pump(*raw, [] { return false; }, 0.1);
  // Counts the RPC frames in raw->received. The client thread below appends to that vector without
  // a lock, so this may be called only before the thread starts or after it is joined.
  const auto rpcs = [&] {
    int n = 0;
    for (const Bytes& b : raw->received) n += readFrame(b).kind == std::int16_t(MessageKind::Rpc);
    return n;
  };
  ASSERT_EQ(rpcs(), 0);
  // No host frame runs between these calls and stop(), so delivering them is left to stop()
  // itself.
  for (int i = 0; i < 3; ++i) unit->get<NetTestUnit>()->CallRpcSetAnimation("Victory", true);
  std::atomic<bool> stopped = false;
  // While this thread runs, it alone may touch `raw`; calling h.pump() would service the same ENet
  // host from two threads. It gives up after 5 seconds, so a host that never disconnects fails the
  // test instead of hanging it.
  std::thread client([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!raw->disconnected && std::chrono::steady_clock::now() < until) {
      raw->service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // stop() holds the main thread while it waits for the peer, and the peer's acknowledgements come
  // from the thread above. With both on one thread nothing would answer during the wait.
  h.host.session.stop();
  stopped = true;
  client.join();
  EXPECT_TRUE(raw->disconnected);
  // Exactly three: fewer would mean that stop() threw queued calls away, more that one was
  // delivered twice.
  EXPECT_EQ(rpcs(), 3);
}

TEST(Session, ASecondRemotePlayerIsRefused) {
  Pair p;
  Machine third;
  LogCapture log;
  ASSERT_TRUE(third.session.join("127.0.0.1", p.host.session.port()));
  // The host and its client already fill both seats. The pair is pumped along with the third
  // machine, so the refusal happens in a live match, which the checks below expect to be
  // undisturbed.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client, &third}, [&] { return third.session.role() == NetSession::Role::Off; }));
  EXPECT_EQ(third.session.status(), "refused by the host: this game already has its second player");
  EXPECT_NE(log.text().find("error: net: refused connection 2 (127.0.0.1:"), std::string::npos) << log.text();
  EXPECT_EQ(p.host.session.remotePlayers(), 1);
  EXPECT_NE(p.client.player(true), nullptr);
}

TEST(Session, APeerOfAnotherVersionOrProtocolIsRefusedOnBothSides) {
  struct Case {
    Bytes hello;
    std::string reason;
  };
  const Case cases[] = {
      {hello(kProtocolName, kProtocolVersion + 1),
       "protocol version " + std::to_string(kProtocolVersion + 1) + " does not match the host's version " +
           std::to_string(kProtocolVersion) + "; both players need the same version of the game"},
      {hello("Some Other Game", kProtocolVersion), "not a Castle Battle peer"},
      {Bytes{0x02, 0x00, 0x01, 0x00}, "its hello is not a Castle Battle hello; not a Castle Battle peer"},
  };
  // A new host for each case, so that the refused peer is connection 1 every time and nothing
  // carries over from the case before.
  for (const Case& c : cases) {
    Hosted h;
    LogCapture log;
    RawPeer raw(h.host.session.port());
    ASSERT_TRUE(h.pump(raw, [&] { return raw.connected; }));
    raw.send(c.hello);
    // Waiting for the disconnect, not for the refusal, also checks the order: the reason must have
    // arrived before the host closed the connection, or refusal() returns an empty string.
    ASSERT_TRUE(h.pump(raw, [&] { return raw.disconnected; }));
    EXPECT_EQ(raw.refusal(), c.reason);
    EXPECT_NE(log.text().find("error: net: refused connection 1 (127.0.0.1:"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find(c.reason), std::string::npos) << log.text();
    EXPECT_EQ(h.host.session.remotePlayers(), 0);
  }
  // And a client that meets a host of another version refuses it. The fake host runs on a
  // thread of its own, as a host on another machine would, so that it answers while the client
  // waits for its refusal to arrive.
  RawPeer fakeHost(0, true);
  Machine client;
  LogCapture log;
  ASSERT_TRUE(client.session.join("127.0.0.1", fakeHost.port()));
  std::atomic<bool> done{false};
  std::string refusal;
  std::thread hostThread([&] {
    // Longer than the 8 seconds the client is given below, so the fake host does not leave while
    // the client is still waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool welcomed = false;
    while (std::chrono::steady_clock::now() < until) {
      fakeHost.service();
      // The first frame received, whatever it holds, is answered with one welcome. Its name is
      // right and its version is one too high, so the version is what the client objects to.
      if (!welcomed && !fakeHost.received.empty()) {
        WireWriter welcome = beginFrame(MessageKind::Welcome);
        welcome.writeString(kProtocolName);
        welcome.writePacked(kProtocolVersion + 1);
        welcome.writeInt(1);
        fakeHost.send(frameBytes(std::move(welcome)));
        welcomed = true;
      }
      // `refusal` is a plain string written by this thread, which is why the test reads it only
      // after join().
      refusal = fakeHost.refusal();
      if (!refusal.empty() || done) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The result is kept and asserted after the join. A failing ASSERT returns at once, and
  // destroying a std::thread that is still joinable ends the whole process.
  const bool off = pumpUntil({&client}, [&] { return client.session.role() == NetSession::Role::Off; }, 8);
  done = true;
  hostThread.join();
  ASSERT_TRUE(off);
  const std::string reason = "protocol version " + std::to_string(kProtocolVersion + 1) +
                             " does not match this client's version " + std::to_string(kProtocolVersion) +
                             "; both players need the same version of the game";
  EXPECT_EQ(client.session.status(), "refused the host: " + reason);
  EXPECT_NE(log.text().find(reason), std::string::npos);
  EXPECT_EQ(refusal, reason);
}

TEST(Session, BrokenAndHostileMessagesAreDroppedAndTheConnectionGoesOn) {
  Hosted h;
  auto raw = h.greeted();
  auto* target = h.host.other<NetTestDeployer>();  // the raw peer's player object, on the host
  ASSERT_NE(target, nullptr);
  const NetId own = target->netId(), hosts = h.host.own<NetTestDeployer>()->netId();
  // Builds a correctly framed command with any id, target object and arguments. Nothing is checked
  // here, which lets the cases below pair ids with arguments or objects that do not fit.
  auto command = [](std::int32_t id, NetId sender, const std::function<void(WireWriter&)>& args) {
    WireWriter w = beginMessage(MessageKind::Command, id, sender);
    args(w);
    return frameBytes(std::move(w));
  };
  // Valid arguments for CmdSpawnUnit. The damaged variants start from them, and the good command
  // at the end sends them unchanged.
  auto spawnUnit = [&](WireWriter& w) {
    w.writeVec3({1, 2, 3});
    w.writeInt(0);
  };
  Bytes nanArgs = command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, own, spawnUnit);
  // The frame ends with the four bytes of z and then one byte for the integer 0, so these are the
  // two high bytes of z. 3.0f is 0x40400000 and becomes 0xffff0000: all exponent bits set and a
  // non-zero mantissa. A change to the arguments in spawnUnit can move these offsets.
  nanArgs[nanArgs.size() - 3] = 0xff, nanArgs[nanArgs.size() - 2] = 0xff;  // z becomes a NaN
  Bytes wrongLength = command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, own, spawnUnit);
  // The length field now claims three bytes more than the frame has, while the rest stays valid.
  wrongLength[0] += 3;
  WireWriter unknownKind = beginFrame(MessageKind(42));
  // Id and object are real, so what is wrong is the direction: RPCs go from host to client.
  WireWriter rpcFromClient = beginMessage(MessageKind::Rpc, CharacterManagerMultiplayerMessages::kRpcRpcAddTags, own);

  struct Case {
    const char* what;
    Bytes bytes;
    const char* logged;
  };
  // The expected text shows which check must catch the message. The explosion command takes a
  // vector, so an extra bool leaves 1 byte over. The long string announces 100000 characters and
  // sends none; the answer must name the limit of 512, so the length is checked before the
  // characters are read. The RPC id shows as a negative number because ids are signed 32-bit
  // integers.
  const Case cases[] = {
      {"truncated arguments",
       command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, own, [](WireWriter& w) { w.writeFloat(1); }),
       "truncated: a float at byte"},
      {"trailing bytes",
       command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnExplosion, own,
               [](WireWriter& w) { w.writeVec3({}); w.writeBool(true); }),
       "1 bytes left over"},
      {"wrong length field", wrongLength, "the length field says"},
      {"oversized", Bytes(kMaxMessageBytes + 10, 0), "oversized: "},
      {"unknown kind", frameBytes(unknownKind), "unknown message kind 42"},
      {"unknown id", command(12345, own, [](WireWriter&) {}), "unknown command id 12345"},
      {"an RPC id as a command", command(CharacterManagerMultiplayerMessages::kRpcRpcAddTags, own, [](WireWriter&) {}),
       "unknown command id -114572978"},
      {"unknown network id", command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, 999, spawnUnit),
       "CmdSpawnUnit for network id 999, which no object here has"},
      {"someone else's object", command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, hosts, spawnUnit),
       "connection 1 has no authority over object"},
      {"a class the object lacks",
       command(CharacterMultiplayerMessages::kCmdCmdGoToClickedPosition, own, [](WireWriter& w) { w.writeVec3({}); }),
       "has no CharacterMultiplayer"},
      {"non-finite float", nanArgs, "is not finite"},
      {"string over the limit",
       command(CharacterManagerMultiplayerMessages::kCmdCmdEnemyUnitKilled, own,
               [](WireWriter& w) { w.writePacked(100000); }),
       "over the limit of 512"},
      {"an RPC from a client", frameBytes(rpcFromClient), "a client may not send a client RPC"},
      {"a second hello", hello(kProtocolName, kProtocolVersion), "a second hello"},
      {"empty", Bytes{}, "truncated: a 16-bit integer at byte 0"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // The counter keeps growing over the cases on this one connection, so each case compares with
    // the value just before its own send.
    const auto dropped = h.host.session.counters().dropped;
    raw->send(c.bytes);
    ASSERT_TRUE(h.pump(*raw, [&] { return h.host.session.counters().dropped > dropped; })) << c.what;
    const std::string text = log.text();
    // One newline means one log line per bad message: it is neither dropped silently nor reported
    // by several layers.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ": " << text;
    EXPECT_NE(text.find("error: net: dropped a "), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find("from connection 1 (127.0.0.1:"), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.logged), std::string::npos) << c.what << ": " << text;
  }
  // None of the cases may have reached the player object, not even with part of its arguments
  // read.
  EXPECT_TRUE(target->spawned.empty() && target->explosions.empty() && target->kills.empty());
  // The connection goes on: a good command still works.
  raw->send(command(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, own, spawnUnit));
  ASSERT_TRUE(h.pump(*raw, [&] { return !target->spawned.empty(); }));
  EXPECT_EQ(target->spawned[0].first, glm::vec3(1, 2, 3));
  EXPECT_EQ(h.host.session.remotePlayers(), 1);
}

TEST(Session, MessagesBeforeTheHelloAndFloodsAreDropped) {
  Hosted h;
  RawPeer raw(h.host.session.port());
  ASSERT_TRUE(h.pump(raw, [&] { return raw.connected; }));
  {
    LogCapture log;
    WireWriter w = beginMessage(MessageKind::Command, CharacterManagerMultiplayerMessages::kCmdCmdSpawnExplosion, 1);
    w.writeVec3({});
    raw.send(frameBytes(std::move(w)));
    // Exactly 1 works because the host is new and this is the first message it drops.
    ASSERT_TRUE(h.pump(raw, [&] { return h.host.session.counters().dropped == 1; }));
    EXPECT_NE(log.text().find("a command before the hello"), std::string::npos) << log.text();
  }
  raw.send(hello(kProtocolName, kProtocolVersion));
  ASSERT_TRUE(h.pump(raw, [&] { return h.host.player(false) != nullptr; }));
  // A flood: more than a second's allowance in one go; one line says so.
  LogCapture log;
  const NetId own = h.host.other<NetTestDeployer>()->netId();
  WireWriter w = beginMessage(MessageKind::Command, CharacterManagerMultiplayerMessages::kCmdCmdSpawnExplosion, own);
  w.writeVec3({});
  const Bytes one = frameBytes(std::move(w));
  // Sent without flushing, so the messages pile up in ENet and leave together in the flush after
  // the loop. With the limit of 4000 that the log line names, this makes 4100 messages.
  for (int i = 0; i < kMaxMessagesPerSecond + 100; ++i) raw.send(one, false);
  enet_host_flush(raw.enet);
  auto* target = h.host.other<NetTestDeployer>();
  // One drop was counted before the hello, so 2 is the first value that shows the flood being cut.
  ASSERT_TRUE(h.pump(raw, [&] { return h.host.session.counters().dropped >= 2; }));
  // Gives the rest of the flood time to arrive, so that the bound and the line count below cover
  // more than its first part.
  h.pump(raw, [] { return false; }, 0.3);
  EXPECT_LE(target->explosions.size(), std::size_t(kMaxMessagesPerSecond));
  const std::string text = log.text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("sends more than 4000 messages a second"), std::string::npos) << text;
}

TEST(Session, TheReliableChannelKeepsOrderThroughALossySlowRelay) {
  Machine host, client;
  ASSERT_TRUE(host.session.host(0, "127.0.0.1"));
  // The client joins the relay's port, so traffic in both directions passes through it. The relay
  // moves packets only when pumped, which is why the local pump() must be used here instead of a
  // bare pumpUntil().
  UdpRelay relay(host.session.port(), 1234, 0.2, 30, 20);
  ASSERT_TRUE(client.session.join("127.0.0.1", relay.port()));
  auto pump = [&](const std::function<bool()>& done) {
    // 20 seconds instead of the usual limit, since lost packets have to be sent again over a slow
    // line.
    return pumpUntil({&host, &client}, done, 20, [&] { relay.pump(); });
  };
  ASSERT_TRUE(pump([&] { return client.player(true) && client.player(false); })) << client.session.status();
  auto* mine = client.own<NetTestDeployer>();
  auto* onHost = host.other<NetTestDeployer>();
  constexpr int kCount = 40;
  // The loop index travels as the unit number, so the receiver can tell the order of arrival. The
  // RPCs below do the same in the other direction.
  for (int i = 0; i < kCount; ++i) mine->CallCmdSpawnUnit({float(i), 0, 0}, i);
  auto* hostMatch = host.own<NetTestMatch>();
  auto* seenByClient = client.other<NetTestMatch>();
  for (int i = 0; i < kCount; ++i) hostMatch->CallRpcEndBattle(float(i), 0, 0, i, 0);
  // Equality also guards against duplicates: a list that has grown past 40 does not satisfy it.
  ASSERT_TRUE(pump([&] { return onHost->spawned.size() == kCount && seenByClient->ends.size() == kCount; }));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(onHost->spawned[i].second, i);
    // Element 3 is the fourth argument of CallRpcEndBattle, the loop index, kept as a float; whole
    // numbers this small compare exactly.
    EXPECT_EQ(seenByClient->ends[i][3], float(i));
  }
  // Without a lost packet the test would pass over a perfect line and say nothing about resending.
  EXPECT_GT(relay.dropped(), 0);
  client.session.stop();
  ASSERT_TRUE(pump([&] { return host.player(false) == nullptr; }));
}

TEST(Session, ACutLineTimesOutOnBothSides) {
  Machine host, client;
  ASSERT_TRUE(host.session.host(0, "127.0.0.1"));
  // The relay starts without loss, so the join is quick and the cut comes at a known point.
  UdpRelay relay(host.session.port(), 99, 0, 0, 0);
  ASSERT_TRUE(client.session.join("127.0.0.1", relay.port()));
  auto pump = [&](const std::function<bool()>& done) {
    return pumpUntil({&host, &client}, done, 20, [&] { relay.pump(); });
  };
  ASSERT_TRUE(pump([&] { return client.player(true) && host.player(false); }));
  LogCapture log;
  // From here every packet is lost both ways. No goodbye can get through, so each side has to find
  // out from silence alone.
  relay.setLoss(1);
  // Both ends must give up within the same 20 seconds; a timeout set longer than that on either
  // side would fail here.
  ASSERT_TRUE(pump([&] { return client.session.role() == NetSession::Role::Off && host.player(false) == nullptr; }));
  EXPECT_EQ(client.session.status(), "the host connection timed out");
  // Checked in two pieces because the port between them changes from run to run.
  EXPECT_NE(log.text().find("net: connection 1 (127.0.0.1:"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find(") timed out"), std::string::npos) << log.text();
  EXPECT_EQ(client.player(false), nullptr);
}

}  // namespace
}  // namespace cb::test
