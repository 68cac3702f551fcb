// The message catalogue: the fourteen ids and their registration, the error lines of the send and
// receive routines on the wrong side, the serialisation hook's masks, and every message carried
// from one machine to the other with its arguments.

#include <set>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "platform/net/MessageTable.h"
#include "store/StoreTestSupport.h"

namespace cb::test {
namespace {

// The table is compared with the rows position by position, so moving a registration fails here
// even when the ids stay the same.
TEST(Catalogue, FourteenIdsInRegistrationOrderOnChannelZero) {
  struct Row {
    const char* className;
    const char* name;
    MessageKind kind;
    std::int32_t id;
  };
  const Row rows[] = {
      {"CharacterManagerMultiplayer", "CmdSpawnUnit", MessageKind::Command, -1522095447},
      {"CharacterManagerMultiplayer", "CmdEnemyUnitKilled", MessageKind::Command, -1824125869},
      {"CharacterManagerMultiplayer", "CmdSpawnExplosion", MessageKind::Command, 607277328},
      {"CharacterManagerMultiplayer", "RpcAddTags", MessageKind::Rpc, -114572978},
      {"CharacterManagerMultiplayer", "RpcEnemyUnitKilled", MessageKind::Rpc, 1211957693},
      {"CharacterMultiplayer", "CmdGoToClickedPosition", MessageKind::Command, -21025828},
      {"CharacterMultiplayer", "RpcSetClosestCastle", MessageKind::Rpc, 2021417014},
      {"CharacterMultiplayer", "RpcSetCurrentTarget", MessageKind::Rpc, -1648643089},
      {"CharacterMultiplayer", "RpcChangeDestination", MessageKind::Rpc, 436276823},
      {"CharacterMultiplayer", "RpcSetAnimation", MessageKind::Rpc, -2080244343},
      {"CharacterMultiplayer", "RpcResumeAgent", MessageKind::Rpc, -537048655},
      {"ArcherMultiplayer", "CmdShoot", MessageKind::Command, -1165740440},
      {"ArcherMultiplayer", "RpcAssignArrow", MessageKind::Rpc, 1661309517},
      {"GameManagerMultiplayer", "RpcEndBattle", MessageKind::Rpc, -1983916098},
  };
  const auto& handlers = MessageTable::instance().handlers();
  // The loop below indexes `rows` by the table's size, so a size mismatch has to stop the test
  // here, before it reads past the end of the array.
  ASSERT_EQ(handlers.size(), std::size(rows));
  std::set<std::int32_t> ids;
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    EXPECT_EQ(handlers[i].className, rows[i].className) << i;
    EXPECT_EQ(handlers[i].name, rows[i].name) << i;
    EXPECT_EQ(handlers[i].kind, rows[i].kind) << rows[i].name;
    EXPECT_EQ(handlers[i].id, rows[i].id) << rows[i].name;
    ids.insert(handlers[i].id);
  }
  // A set drops duplicates, so a size of 14 proves that no two messages share an id.
  EXPECT_EQ(ids.size(), 14u);
  // The named constants must agree with the ids in the table. The doubled prefix is how they are
  // spelled: `kCmd` or `kRpc`, followed by the full message name, which itself starts with Cmd or
  // Rpc.
  EXPECT_EQ(CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit, -1522095447);
  EXPECT_EQ(CharacterMultiplayerMessages::kRpcRpcResumeAgent, -537048655);
  EXPECT_EQ(GameManagerMultiplayerMessages::kRpcRpcEndBattle, -1983916098);

  const auto& classes = MessageTable::instance().classes();
  ASSERT_EQ(classes.size(), 4u);
  const char* names[] = {"CharacterManagerMultiplayer", "CharacterMultiplayer", "ArcherMultiplayer",
                         "GameManagerMultiplayer"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(classes[i].name, names[i]);
    EXPECT_EQ(classes[i].channel, 0);
  }
  // A second message on a taken id is a programming error found at start-up.
  EXPECT_THROW(MessageTable::instance().addRpc<NetTestMatch>(1211957693, "RpcOther", "Other", nullptr), std::logic_error);
}

/// An object carrying one component of each networked class, in an engine with no session.
struct Offline {
  // Members are initialised in the order they are declared: the engine first, then the object made
  // in its scene, then the components added to that object. Reordering these lines would use a
  // member before it exists.
  TestEngine t;
  SceneObject* o = t.scene().createObject("Everything");
  NetTestDeployer* deployer = o->add<NetTestDeployer>();
  NetTestUnit* unit = o->add<NetTestUnit>();
  NetTestBowman* bowman = o->add<NetTestBowman>();
  NetTestMatch* match = o->add<NetTestMatch>();
  // The constructor body runs after the member initialisers, so the NetEntity joins an object that
  // already carries its four networked components.
  Offline() { o->add<NetEntity>(); }
};

// With no session the engine counts as neither side, so one object is enough to drive both
// refusals: commands complain of being on the server, RPCs of being on the client.
TEST(Catalogue, SendRoutinesOnTheWrongSideLogTheirLineAndSendNothing) {
  Offline off;
  struct Call {
    const char* line;
    std::function<void()> send;
  };
  // The arguments are mostly empty or null because a refused call is expected to stop at its log
  // line. The lambdas capture `off` by reference and run while it is still alive.
  const Call calls[] = {
      {"Command function CmdSpawnUnit called on server.", [&] { off.deployer->CallCmdSpawnUnit({1, 2, 3}, 0); }},
      {"Command function CmdEnemyUnitKilled called on server.", [&] { off.deployer->CallCmdEnemyUnitKilled("a", "b"); }},
      {"Command function CmdSpawnExplosion called on server.", [&] { off.deployer->CallCmdSpawnExplosion({}); }},
      {"RPC Function RpcAddTags called on client.", [&] { off.deployer->CallRpcAddTags(nullptr, "", "", "", {}); }},
      {"RPC Function RpcEnemyUnitKilled called on client.", [&] { off.deployer->CallRpcEnemyUnitKilled("", ""); }},
      {"Command function CmdGoToClickedPosition called on server.", [&] { off.unit->CallCmdGoToClickedPosition({}); }},
      {"RPC Function RpcSetClosestCastle called on client.", [&] { off.unit->CallRpcSetClosestCastle({}, 0); }},
      {"RPC Function RpcSetCurrentTarget called on client.", [&] { off.unit->CallRpcSetCurrentTarget(1); }},
      {"RPC Function RpcChangeDestination called on client.", [&] { off.unit->CallRpcChangeDestination(2); }},
      {"RPC Function RpcSetAnimation called on client.", [&] { off.unit->CallRpcSetAnimation("Attacking", false); }},
      {"RPC Function RpcResumeAgent called on client.", [&] { off.unit->CallRpcResumeAgent(); }},
      {"Command function CmdShoot called on server.", [&] { off.bowman->CallCmdShoot({}); }},
      {"RPC Function RpcAssignArrow called on client.", [&] { off.bowman->CallRpcAssignArrow(nullptr); }},
      {"RPC Function RpcEndBattle called on client.", [&] { off.match->CallRpcEndBattle(0, 1, 2, 3, 4); }},
  };
  for (const Call& c : calls) {
    // A fresh capture for each call keeps the lines apart. The comparison is for the exact text,
    // so a second line logged by the same call would fail as well.
    LogCapture log;
    c.send();
    EXPECT_EQ(log.text(), std::string("error: ") + c.line + "\n");
  }
  // Nothing ran either: a command's body runs at once only on the host.
  EXPECT_TRUE(off.deployer->spawned.empty());
  EXPECT_TRUE(off.unit->orders.empty());
}

TEST(Catalogue, ReceiveRoutinesOnTheWrongSideLogTheirLineAndRunNothing) {
  Offline off;
  // Walking the table itself, not a list of names, brings a newly registered message under this
  // check automatically; its class must then also be present on the Offline object, or `findOn`
  // yields null and the test stops.
  for (const MessageHandler& h : MessageTable::instance().handlers()) {
    Component* c = h.findOn(*off.o);
    ASSERT_NE(c, nullptr) << h.name;
    // The reader holds no bytes, so a receive routine has to check its side before it tries to
    // read any arguments.
    WireReader none;
    LogCapture log;
    h.receive(*c, none);
    // The sides are the reverse of those in the send routines: a command must not be received on a
    // client, nor an RPC on a server. The wording also differs, with "Command X" here against
    // "Command function X" there.
    const std::string line = h.kind == MessageKind::Command ? "Command " + h.name + " called on client."
                                                            : "RPC " + h.name + " called on server.";
    EXPECT_EQ(log.text(), "error: " + line + "\n");
  }
  EXPECT_TRUE(off.deployer->spawned.empty() && off.deployer->tags.empty() && off.unit->castles.empty() &&
              off.match->ends.empty());
}

TEST(Catalogue, UpdateMaskCarriesOnlyTheChangedVariables) {
  Offline off;
  NetTestUnit& u = *off.unit;
  // Writes a non-initial update and then clears the dirty mask, so each call reports only what
  // changed since the one before. `wrote` receives the result of `writeState`.
  auto update = [&](bool* wrote) {
    WireWriter w;
    *wrote = u.writeState(w, false);
    u.clearDirty();
    return w.bytes();
  };
  bool wrote = true;
  EXPECT_EQ(update(&wrote), (std::vector<std::uint8_t>{0x00}));  // nothing changed: the mask alone
  // The result says whether a variable was written, not whether bytes were: the zero mask is on
  // the wire and the result is still false.
  EXPECT_FALSE(wrote);

  u.NetworkgoingToClickedPos(true);
  EXPECT_EQ(u.dirtyMask(), 4u);
  const auto onlyBool = update(&wrote);
  EXPECT_EQ(onlyBool, (std::vector<std::uint8_t>{0x04, 0x01}));  // mask 4, then one bool
  EXPECT_TRUE(wrote);

  u.NetworkgoingToClickedPos(true);  // an equal value changes nothing
  // The mask was cleared by the last update and the flag was already true, so the setter must
  // compare values before it marks anything dirty.
  EXPECT_EQ(u.dirtyMask(), 0u);

  // The setters are called in a different order from the one expected on the wire, which shows
  // that the layout is fixed by the write routine. Setting the flag to false counts as a change
  // because it was true, so all three bits are set: 1 + 2 + 4 = 7.
  u.NetworkcurrentTargetPosition({4, 5, 6});
  u.NetworkclickedPosition({1, 2, 3});
  u.NetworkgoingToClickedPos(false);
  const auto all = update(&wrote);
  WireWriter expect;
  expect.writePacked(7);
  expect.writeVec3({1, 2, 3});
  expect.writeVec3({4, 5, 6});
  expect.writeBool(false);
  EXPECT_EQ(all, expect.bytes());

  // Read side: a copy takes exactly the variables the mask names.
  NetTestUnit* copy = off.o->scene().createObject("Copy")->add<NetTestUnit>();
  // Gives the flag a known start by writing the field directly, so the true expected below can
  // only have come from the reader.
  copy->goingToClickedPos = false;
  WireReader r1(onlyBool);
  copy->readState(r1, false);
  // Reaching the end exactly shows that the read side consumed the mask and the one bool, and left
  // nothing over.
  EXPECT_TRUE(r1.atEnd());
  EXPECT_TRUE(copy->goingToClickedPos);
  // The mask of 4 did not name this variable, so it keeps its starting value.
  EXPECT_EQ(copy->clickedPosition, glm::vec3(0));
  WireReader r2(all);
  // The second update lands on the same copy. Its flag goes from true back to false, so a received
  // false has to be stored and not taken as "no change".
  copy->readState(r2, false);
  EXPECT_TRUE(r2.atEnd());
  EXPECT_EQ(copy->clickedPosition, glm::vec3(1, 2, 3));
  EXPECT_EQ(copy->currentTargetPosition, glm::vec3(4, 5, 6));
  EXPECT_FALSE(copy->goingToClickedPos);

  // Initial state: the three in order, whatever the mask.
  WireWriter init;
  // The last update cleared the dirty mask, yet the initial form still writes the three values and
  // returns true. No mask precedes them, so the reader must be told by its own flag which form it
  // is getting.
  EXPECT_TRUE(u.writeState(init, true));
  WireWriter initExpect;
  initExpect.writeVec3({1, 2, 3});
  initExpect.writeVec3({4, 5, 6});
  initExpect.writeBool(false);
  EXPECT_EQ(init.bytes(), initExpect.bytes());
  // The other classes have no variables.
  WireWriter none;
  // A class without variables writes nothing at all, not even the zero mask that NetTestUnit
  // writes when it is unchanged.
  EXPECT_FALSE(off.deployer->writeState(none, false));
  EXPECT_FALSE(off.deployer->writeState(none, true));
  EXPECT_EQ(none.size(), 0u);
}

TEST(Catalogue, TheHostRunsItsOwnCommandsAtOnceWithNothingOnTheWire) {
  Pair p;
  auto* d = p.host.own<NetTestDeployer>();
  ASSERT_NE(d, nullptr);
  int sent = 0;
  // Counts the frames the host's session sends from here on, so traffic from setting up the pair
  // is left out.
  p.host.session.sentTap = [&](ConnectionId, std::span<const std::uint8_t>) { ++sent; };
  d->CallCmdSpawnUnit({1, 0, 2}, 3);
  // Nothing has been pumped since the call, so the command's body must have run inside it.
  ASSERT_EQ(d->spawned.size(), 1u);
  EXPECT_EQ(d->spawned[0].second, 3);
  EXPECT_EQ(sent, 0);
  // Settling and counting again catches a message that was queued by the call and would only be
  // sent later.
  p.settle();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(p.client.other<NetTestDeployer>()->spawned.empty());
}

TEST(Catalogue, EveryMessageArrivesWithItsArguments) {
  Pair p;
  // A unit of the client's, and an arrow and an effect of the host's.
  SceneObject* unit = p.host.t.scene().createFrom(unitTemplate(), {5, 0, 5}, glm::quat(1, 0, 0, 0));
  // Naming the client's connection makes the client the owner, which `ownedHere` confirms on its
  // copy below. The arrow is spawned without one.
  ASSERT_TRUE(p.host.session.spawn(unit, p.client.session.connection()));
  SceneObject* arrow = p.host.t.scene().createFrom(effectTemplate(), {0, 1, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(p.host.session.spawn(arrow));
  const NetId unitId = unit->get<NetEntity>()->netId(), arrowId = arrow->get<NetEntity>()->netId();
  // The arrow was spawned after the unit, so once it has appeared on the client the unit is
  // expected there too, and the assertion on `unitCopy` checks that.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return p.client.session.objectOf(arrowId); }));
  SceneObject* unitCopy = p.client.session.objectOf(unitId);
  ASSERT_NE(unitCopy, nullptr);
  EXPECT_TRUE(unitCopy->get<NetEntity>()->ownedHere());
  EXPECT_EQ(unitCopy->transform.position(), glm::vec3(5, 0, 5));

  // Commands, client to host.
  auto* clientDeployer = p.client.own<NetTestDeployer>();
  clientDeployer->CallCmdSpawnUnit({1.5f, 0, -2}, -1);
  clientDeployer->CallCmdSpawnExplosion({7, 0, 7});
  clientDeployer->CallCmdEnemyUnitKilled("Player 1 unit", "Knight");
  unitCopy->get<NetTestUnit>()->CallCmdGoToClickedPosition({9, 0, 9});
  unitCopy->get<NetTestBowman>()->CallCmdShoot(glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
  auto* hostCopy = p.host.other<NetTestDeployer>();
  auto* hostUnit = unit->get<NetTestUnit>();
  auto* hostBow = unit->get<NetTestBowman>();
  // The shot is the last command sent, so its arrival serves as the signal that the earlier ones
  // are in. The checks that follow rely on messages arriving in the order they were sent.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return !hostBow->shots.empty(); }));
  ASSERT_EQ(hostCopy->spawned.size(), 1u);
  EXPECT_EQ(hostCopy->spawned[0].first, glm::vec3(1.5f, 0, -2));
  EXPECT_EQ(hostCopy->spawned[0].second, -1);
  EXPECT_EQ(hostCopy->explosions, std::vector<glm::vec3>{glm::vec3(7, 0, 7)});
  EXPECT_EQ(hostUnit->orders, std::vector<glm::vec3>{glm::vec3(9, 0, 9)});
  EXPECT_EQ(hostBow->shots[0], glm::quat(0.5f, 0.5f, 0.5f, 0.5f));

  // The kill command's body passes the kill to every client, the host's own included.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] {
    // The kill makes a round trip: the client's command runs on the host's copy of its deployer,
    // and the RPC sent from there comes back to the same object on both machines. That needs more
    // pumping than the commands alone.
    return !p.client.own<NetTestDeployer>()->kills.empty() && !hostCopy->kills.empty();
  }));
  EXPECT_EQ(hostCopy->kills[0], std::make_pair(std::string("Player 1 unit"), std::string("Knight")));

  // Client RPCs, host to every client.
  auto* hostDeployer = p.host.own<NetTestDeployer>();
  hostDeployer->CallRpcAddTags(unit, "Player 2 unit", "Player 1 unit", "Player 1 castle", {0, 0, 1, 1});
  hostUnit->CallRpcSetClosestCastle({3, 0, -40}, 1);
  // The target travels as a net id, not as an object. The same number names the arrow on both
  // machines, so the client's record is compared with `arrowId` directly.
  hostUnit->CallRpcSetCurrentTarget(arrowId);
  hostUnit->CallRpcChangeDestination(4);
  hostUnit->CallRpcSetAnimation("Attacking", false);
  hostUnit->CallRpcResumeAgent();
  hostBow->CallRpcAssignArrow(arrow);
  p.host.own<NetTestMatch>()->CallRpcEndBattle(0, 1500.5f, 83.44f, 5, 3);
  auto* copyUnit = unitCopy->get<NetTestUnit>();
  auto* hostsMatchOnClient = p.client.other<NetTestMatch>();
  // The end of the battle is sent last, so waiting for it on both machines covers the RPCs before
  // it.
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] {
    return !hostsMatchOnClient->ends.empty() && !p.host.own<NetTestMatch>()->ends.empty();
  }));
  // An RPC runs on the counterpart of the object that sent it. The host's own deployer sent the
  // tags, so on the client they land on its copy of the host's deployer, not on the client's own.
  auto* tagsOnClient = p.client.other<NetTestDeployer>();
  ASSERT_EQ(tagsOnClient->tags.size(), 1u);
  EXPECT_EQ(tagsOnClient->tags[0].troop, unitCopy);  // the receiver's own copy
  EXPECT_EQ(tagsOnClient->tags[0].tag, "Player 2 unit");
  EXPECT_EQ(tagsOnClient->tags[0].attackTag, "Player 1 unit");
  EXPECT_EQ(tagsOnClient->tags[0].attackCastleTag, "Player 1 castle");
  EXPECT_EQ(tagsOnClient->tags[0].color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(copyUnit->castles, (std::vector<std::pair<glm::vec3, int>>{{{3, 0, -40}, 1}}));
  EXPECT_EQ(copyUnit->targets, std::vector<NetId>{arrowId});
  EXPECT_EQ(copyUnit->destinations, std::vector<int>{4});
  EXPECT_EQ(copyUnit->animations, (std::vector<std::pair<std::string, bool>>{{"Attacking", false}}));
  EXPECT_EQ(copyUnit->resumes, 1);
  // The host passed its own arrow, and the client must end up with its own copy, the object it
  // knows under the same net id.
  EXPECT_EQ(unitCopy->get<NetTestBowman>()->newArrow.get(), p.client.session.objectOf(arrowId));
  // The test component records the five arguments as floats, so the integers are compared as
  // floats too. Exact equality holds because the floats cross the wire unrounded.
  EXPECT_EQ(hostsMatchOnClient->ends[0], (std::vector<float>{0, 1500.5f, 83.44f, 5, 3}));
  // On the host's own client the RPC body ran on the host's objects, once.
  EXPECT_EQ(hostUnit->destinations, std::vector<int>{4});
  EXPECT_EQ(hostBow->newArrow.get(), arrow);
  EXPECT_EQ(p.host.own<NetTestMatch>()->ends.size(), 1u);
}

TEST(Catalogue, AnIntOfMinusOneIsOnTheWireAs4294967295) {
  Pair p;
  std::vector<std::uint8_t> frame;
  // The span is only a view of the session's bytes, so they are copied for reading after the call.
  // A later frame would overwrite an earlier one.
  p.client.session.sentTap = [&](ConnectionId, std::span<const std::uint8_t> f) { frame.assign(f.begin(), f.end()); };
  p.client.own<NetTestDeployer>()->CallCmdSpawnUnit({0, 0, 0}, -1);
  // There is no pumping before this, so the frame must leave during the call itself.
  ASSERT_FALSE(frame.empty());
  // length, kind 5, id, sender, 3 floats, then the int's bit pattern packed.
  WireReader r(frame);
  // The leading length does not count its own two bytes, hence the subtraction.
  EXPECT_EQ(std::size_t(r.readInt16()), frame.size() - 2);
  EXPECT_EQ(r.readInt16(), 5);
  EXPECT_EQ(r.readInt(), CharacterManagerMultiplayerMessages::kCmdCmdSpawnUnit);
  EXPECT_EQ(r.readNetId(), p.client.own<NetTestDeployer>()->netId());
  EXPECT_EQ(r.readVec3(), glm::vec3(0));
  // The packed form is unsigned, so -1 goes out as its 32-bit pattern 0xFFFFFFFF, which is 2^32 -
  // 1 = 4294967295.
  EXPECT_EQ(r.readPacked(), 4294967295u);
  EXPECT_TRUE(r.atEnd());
  auto* onHost = p.host.other<NetTestDeployer>();
  ASSERT_TRUE(pumpUntil({&p.host, &p.client}, [&] { return !onHost->spawned.empty(); }));
  // The receiver must turn the unsigned value back into a signed int, which gives -1 again.
  EXPECT_EQ(onHost->spawned[0].second, -1);
}

}  // namespace
}  // namespace cb::test
