/*
 * Turns calls on networked components into message frames, and frames back into calls. A send
 * routine hands its id and a lambda that writes the arguments to callCommand or callRpc, which
 * check this machine's role and build the frame. On arrival the matching receive routine checks
 * the role again, reads the arguments in the order they were written, and then runs the body or
 * stores the result. Synchronised variables take a separate path, through writeState and
 * readState. The ids are tied to their receive routines once, during static initialisation.
 */
#include "network/MessageCatalogue.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/net/MessageTable.h"

namespace cb {

namespace {

// Send routine of a command: see the file header of MessageCatalogue.h.
template <class Write, class Run>
void callCommand(NetComponent& self, const char* name, std::int32_t id, Write write, Run runHere) {
  // Tested before the host shortcut below, so a machine that runs a server but no client ends here
  // with the error, and the body does not run.
  if (!self.clientRunning()) {
    spdlog::error("Command function {} called on server.", name);
    return;
  }
  // On the host the body is a plain function call: the arguments skip the wire, no WireError can
  // arise from writing them, and the body has finished by the time the send routine returns.
  if (self.onServer()) {
    runHere();
    return;
  }
  WireWriter frame = beginMessage(MessageKind::Command, id, self.netId());
  // The frame is still a local here, so a WireError thrown while the arguments are written drops
  // the whole message and no half-filled frame reaches sendCommand. The caller is not told; only
  // the log shows it.
  try {
    write(frame);
  } catch (const WireError& e) {
    spdlog::error("net: command {} not sent: {}", name, e.what());
    return;
  }
  self.sendCommand(frame, name);
}

// Unlike callCommand this has no direct call for the host: the host's own client copy is served
// through sendRpc like the others, so this function never runs the body itself.
template <class Write>
void callRpc(NetComponent& self, const char* name, std::int32_t id, Write write) {
  if (!self.serverRunning()) {
    spdlog::error("RPC Function {} called on client.", name);
    return;
  }
  WireWriter frame = beginMessage(MessageKind::Rpc, id, self.netId());
  // One frame serves all the clients, so a failed write means that none of them gets the call, not
  // just some.
  try {
    write(frame);
  } catch (const WireError& e) {
    spdlog::error("net: client RPC {} not sent: {}", name, e.what());
    return;
  }
  self.sendRpc(frame, name);
}

// Called by a command's receive routine before it reads anything. On false the arguments are still
// unread and the routine must return without running the body. The cast is unchecked, so the
// target has to be a NetComponent.
bool commandMayRun(Component& target, const char* name) {
  if (static_cast<NetComponent&>(target).serverRunning()) return true;
  spdlog::error("Command {} called on client.", name);
  return false;
}

// Counterpart of commandMayRun for client RPCs. A host runs both a server and a client, so both
// checks pass there.
bool rpcMayRun(Component& target, const char* name) {
  if (static_cast<NetComponent&>(target).clientRunning()) return true;
  spdlog::error("RPC {} called on server.", name);
  return false;
}

// Consumes one net id from the reader and looks up this machine's copy of that object. The result
// can be nullptr, so whoever uses it must allow for that.
SceneObject* readObject(Component& target, WireReader& r) {
  return static_cast<NetComponent&>(target).objectOf(r.readNetId());
}

// Unchecked downcast: the component must really be a T, otherwise the behaviour is undefined. That
// rests on the registration below pairing each id with a routine of the right class.
template <class T>
T& as(Component& c) {
  return static_cast<T&>(c);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CharacterManagerMultiplayer

void CharacterManagerMultiplayerMessages::CallCmdSpawnUnit(const glm::vec3& position, int unit) {
  // The two lambdas are alternatives: the first fills a frame for the host, the second calls the
  // body when this machine is the host. They may capture by reference because callCommand is done
  // with both before it returns.
  callCommand(
      *this, "CmdSpawnUnit", kCmdCmdSpawnUnit,
      [&](WireWriter& w) {
        w.writeVec3(position);
        w.writeInt(unit);
      },
      [&] { CmdSpawnUnit(position, unit); });
}

// A kill report takes two hops: this command brings it to the host, where CmdEnemyUnitKilled calls
// CallRpcEnemyUnitKilled to reach every client, the reporting one included. On the host the first
// hop is a direct call.
void CharacterManagerMultiplayerMessages::CallCmdEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
  callCommand(
      *this, "CmdEnemyUnitKilled", kCmdCmdEnemyUnitKilled,
      [&](WireWriter& w) {
        // Both arguments are strings, so a swapped order here or in the receive routine would
        // still decode and merely mix up the two values.
        w.writeString(tag);
        w.writeString(unitType);
      },
      [&] { CmdEnemyUnitKilled(tag, unitType); });
}

void CharacterManagerMultiplayerMessages::CallCmdSpawnExplosion(const glm::vec3& position) {
  callCommand(
      *this, "CmdSpawnExplosion", kCmdCmdSpawnExplosion, [&](WireWriter& w) { w.writeVec3(position); },
      [&] { CmdSpawnExplosion(position); });
}

void CharacterManagerMultiplayerMessages::CallRpcAddTags(SceneObject* newTroop, const std::string& tag,
                                                         const std::string& attackTag,
                                                         const std::string& attackCastleTag, const glm::vec4& color) {
  callRpc(*this, "RpcAddTags", kRpcRpcAddTags, [&](WireWriter& w) {
    // A pointer means nothing on another machine, so the unit's net id is sent in its place and
    // readObject looks it up on arrival.
    w.writeNetId(idOf(newTroop));
    w.writeString(tag);
    w.writeString(attackTag);
    w.writeString(attackCastleTag);
    w.writeColour(color);
  });
}

void CharacterManagerMultiplayerMessages::CallRpcEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
  callRpc(*this, "RpcEnemyUnitKilled", kRpcRpcEnemyUnitKilled, [&](WireWriter& w) {
    w.writeString(tag);
    w.writeString(unitType);
  });
}

// Shows the pattern of the receive routines. Each argument is read into a local of its own first,
// because C++ does not fix the order in which the arguments of a call are evaluated: with the
// reads inside the call, unit could be taken from the bytes of position.
void CharacterManagerMultiplayerMessages::InvokeCmdCmdSpawnUnit(Component& target, WireReader& args) {
  if (!commandMayRun(target, "CmdSpawnUnit")) return;
  const glm::vec3 position = args.readVec3();
  const int unit = args.readInt();
  // Stands before the body so that the length of the data is checked while the game state is still
  // untouched.
  args.expectEnd();
  as<CharacterManagerMultiplayerMessages>(target).CmdSpawnUnit(position, unit);
}

void CharacterManagerMultiplayerMessages::InvokeCmdCmdEnemyUnitKilled(Component& target, WireReader& args) {
  if (!commandMayRun(target, "CmdEnemyUnitKilled")) return;
  const std::string tag = args.readString();
  const std::string unitType = args.readString();
  args.expectEnd();
  as<CharacterManagerMultiplayerMessages>(target).CmdEnemyUnitKilled(tag, unitType);
}

void CharacterManagerMultiplayerMessages::InvokeCmdCmdSpawnExplosion(Component& target, WireReader& args) {
  if (!commandMayRun(target, "CmdSpawnExplosion")) return;
  const glm::vec3 position = args.readVec3();
  args.expectEnd();
  as<CharacterManagerMultiplayerMessages>(target).CmdSpawnExplosion(position);
}

void CharacterManagerMultiplayerMessages::InvokeRpcRpcAddTags(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcAddTags")) return;
  // Even when the unit is unknown here, the remaining arguments are read and the body is called,
  // so RpcAddTags has to cope with a null unit.
  SceneObject* newTroop = readObject(target, args);
  const std::string tag = args.readString();
  const std::string attackTag = args.readString();
  const std::string attackCastleTag = args.readString();
  const glm::vec4 color = args.readColour();
  args.expectEnd();
  as<CharacterManagerMultiplayerMessages>(target).RpcAddTags(newTroop, tag, attackTag, attackCastleTag, color);
}

void CharacterManagerMultiplayerMessages::InvokeRpcRpcEnemyUnitKilled(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcEnemyUnitKilled")) return;
  const std::string tag = args.readString();
  const std::string unitType = args.readString();
  args.expectEnd();
  as<CharacterManagerMultiplayerMessages>(target).RpcEnemyUnitKilled(tag, unitType);
}

// ---------------------------------------------------------------------------------------------
// CharacterMultiplayer

// Initial state: the three variables in order. Update: the whole dirty mask, then the variables
// whose bits are set, in bit order; a mask without any of the three bits is written alone and
// reports that nothing was written.
bool CharacterMultiplayerMessages::writeState(WireWriter& out, bool initial) {
  // The full state carries no mask and no mark of its layout, so readState must be called with the
  // same value of `initial` as was used here, or it would take the first bytes for a mask.
  if (initial) {
    out.writeVec3(clickedPosition);
    out.writeVec3(currentTargetPosition);
    out.writeBool(goingToClickedPos);
    return true;
  }
  const std::uint32_t mask = dirtyMask();
  // The mask goes out whole, with any bits that belong to none of these three variables; readState
  // ignores those.
  out.writePacked(mask);
  if (!(mask & (kClickedPositionBit | kCurrentTargetPositionBit | kGoingToClickedPosBit))) return false;
  // Example: clickedPosition and goingToClickedPos have changed, so the mask is 1 + 4 = 5, and the
  // data is 5, then the vector, then the bool. currentTargetPosition (bit 2) is left out.
  if (mask & kClickedPositionBit) out.writeVec3(clickedPosition);
  if (mask & kCurrentTargetPositionBit) out.writeVec3(currentTargetPosition);
  if (mask & kGoingToClickedPosBit) out.writeBool(goingToClickedPos);
  return true;
}

// Reads what writeState wrote, in the same order. The values are assigned directly rather than
// through the Network... properties, so taking in the host's state does not pass through
// setShared. A variable whose bit is clear keeps its value.
void CharacterMultiplayerMessages::readState(WireReader& in, bool initial) {
  if (initial) {
    clickedPosition = in.readVec3();
    currentTargetPosition = in.readVec3();
    goingToClickedPos = in.readBool();
    return;
  }
  // With mask 2 only currentTargetPosition follows; with mask 0 nothing more is read.
  const std::uint32_t mask = in.readPacked();
  if (mask & kClickedPositionBit) clickedPosition = in.readVec3();
  if (mask & kCurrentTargetPositionBit) currentTargetPosition = in.readVec3();
  if (mask & kGoingToClickedPosBit) goingToClickedPos = in.readBool();
}

// By frame or by direct call, this ends in the virtual goToClickedPosition of the host's copy of
// the unit.
void CharacterMultiplayerMessages::CallCmdGoToClickedPosition(const glm::vec3& position) {
  callCommand(
      *this, "CmdGoToClickedPosition", kCmdCmdGoToClickedPosition, [&](WireWriter& w) { w.writeVec3(position); },
      [&] { CmdGoToClickedPosition(position); });
}

void CharacterMultiplayerMessages::CallRpcSetClosestCastle(const glm::vec3& attackPosition, int castleId) {
  callRpc(*this, "RpcSetClosestCastle", kRpcRpcSetClosestCastle, [&](WireWriter& w) {
    w.writeVec3(attackPosition);
    w.writeInt(castleId);
  });
}

// Takes a net id where CallRpcAddTags takes an object, and the receive routine passes the id on
// without a lookup. The body has to resolve it and allow for an id that this machine does not
// know.
void CharacterMultiplayerMessages::CallRpcSetCurrentTarget(NetId netID) {
  callRpc(*this, "RpcSetCurrentTarget", kRpcRpcSetCurrentTarget, [&](WireWriter& w) { w.writeNetId(netID); });
}

void CharacterMultiplayerMessages::CallRpcChangeDestination(int newDestination) {
  callRpc(*this, "RpcChangeDestination", kRpcRpcChangeDestination, [&](WireWriter& w) { w.writeInt(newDestination); });
}

void CharacterMultiplayerMessages::CallRpcSetAnimation(const std::string& animation, bool state) {
  callRpc(*this, "RpcSetAnimation", kRpcRpcSetAnimation, [&](WireWriter& w) {
    w.writeString(animation);
    w.writeBool(state);
  });
}

// With no arguments the lambda writes nothing; the receive routine matches this by calling
// expectEnd without any read.
void CharacterMultiplayerMessages::CallRpcResumeAgent() {
  callRpc(*this, "RpcResumeAgent", kRpcRpcResumeAgent, [](WireWriter&) {});
}

void CharacterMultiplayerMessages::InvokeCmdCmdGoToClickedPosition(Component& target, WireReader& args) {
  if (!commandMayRun(target, "CmdGoToClickedPosition")) return;
  const glm::vec3 position = args.readVec3();
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).CmdGoToClickedPosition(position);
}

void CharacterMultiplayerMessages::InvokeRpcRpcSetClosestCastle(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcSetClosestCastle")) return;
  const glm::vec3 attackPosition = args.readVec3();
  const int castleId = args.readInt();
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).RpcSetClosestCastle(attackPosition, castleId);
}

void CharacterMultiplayerMessages::InvokeRpcRpcSetCurrentTarget(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcSetCurrentTarget")) return;
  const NetId netID = args.readNetId();
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).RpcSetCurrentTarget(netID);
}

void CharacterMultiplayerMessages::InvokeRpcRpcChangeDestination(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcChangeDestination")) return;
  const int newDestination = args.readInt();
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).RpcChangeDestination(newDestination);
}

void CharacterMultiplayerMessages::InvokeRpcRpcSetAnimation(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcSetAnimation")) return;
  const std::string animation = args.readString();
  const bool state = args.readBool();
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).RpcSetAnimation(animation, state);
}

void CharacterMultiplayerMessages::InvokeRpcRpcResumeAgent(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcResumeAgent")) return;
  args.expectEnd();
  as<CharacterMultiplayerMessages>(target).RpcResumeAgent();
}

// ---------------------------------------------------------------------------------------------
// ArcherMultiplayer

void ArcherMultiplayerMessages::CallCmdShoot(const glm::quat& rotation) {
  callCommand(
      *this, "CmdShoot", kCmdCmdShoot, [&](WireWriter& w) { w.writeQuat(rotation); }, [&] { CmdShoot(rotation); });
}

// The arrow goes out as its net id. A client that does not know the id ends up with an empty
// newArrow, not with the previous arrow.
void ArcherMultiplayerMessages::CallRpcAssignArrow(SceneObject* arrow) {
  callRpc(*this, "RpcAssignArrow", kRpcRpcAssignArrow, [&](WireWriter& w) { w.writeNetId(idOf(arrow)); });
}

void ArcherMultiplayerMessages::InvokeCmdCmdShoot(Component& target, WireReader& args) {
  if (!commandMayRun(target, "CmdShoot")) return;
  const glm::quat rotation = args.readQuat();
  args.expectEnd();
  as<ArcherMultiplayerMessages>(target).CmdShoot(rotation);
}

void ArcherMultiplayerMessages::InvokeRpcRpcAssignArrow(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcAssignArrow")) return;
  SceneObject* arrow = readObject(target, args);
  args.expectEnd();
  // Stores the field itself instead of calling RpcAssignArrow, so anything added to that body
  // would have to be added here too.
  as<ArcherMultiplayerMessages>(target).newArrow = arrow;
}

// ---------------------------------------------------------------------------------------------
// GameManagerMultiplayer

void GameManagerMultiplayerMessages::CallRpcEndBattle(float player1Castle, float player2Castle, float duration,
                                                      int player1kills, int player2kills) {
  callRpc(*this, "RpcEndBattle", kRpcRpcEndBattle, [&](WireWriter& w) {
    w.writeFloat(player1Castle);
    w.writeFloat(player2Castle);
    w.writeFloat(duration);
    w.writeInt(player1kills);
    w.writeInt(player2kills);
  });
}

// Passes the received figures on unchanged and takes nothing from local state, so every client's
// body starts from the same numbers.
void GameManagerMultiplayerMessages::InvokeRpcRpcEndBattle(Component& target, WireReader& args) {
  if (!rpcMayRun(target, "RpcEndBattle")) return;
  const float player1Castle = args.readFloat();
  const float player2Castle = args.readFloat();
  const float duration = args.readFloat();
  const int player1kills = args.readInt();
  const int player2kills = args.readInt();
  args.expectEnd();
  as<GameManagerMultiplayerMessages>(target).RpcEndBattle(player1Castle, player2Castle, duration, player1kills,
                                                          player2kills);
}

// ---------------------------------------------------------------------------------------------
// Registration, at class initialisation, in the order of each class's table.

void registerMessageCatalogue() {
  // The flag lets the static initialiser below and explicit callers both run this without adding
  // the entries twice.
  static bool done = false;
  if (done) return;
  done = true;
  // This can run during static initialisation, when globals of other translation units may not be
  // constructed yet, so code added here must not rely on them.
  MessageTable& t = MessageTable::instance();
  using CM = CharacterManagerMultiplayerMessages;
  // The id, the names and the routine on a line must belong together. The receive routines share
  // one signature, so the compiler would accept the routine of another message or class.
  t.addCommand<CM>(CM::kCmdCmdSpawnUnit, "CmdSpawnUnit", "CharacterManagerMultiplayer", &CM::InvokeCmdCmdSpawnUnit);
  t.addCommand<CM>(CM::kCmdCmdEnemyUnitKilled, "CmdEnemyUnitKilled", "CharacterManagerMultiplayer",
                   &CM::InvokeCmdCmdEnemyUnitKilled);
  t.addCommand<CM>(CM::kCmdCmdSpawnExplosion, "CmdSpawnExplosion", "CharacterManagerMultiplayer",
                   &CM::InvokeCmdCmdSpawnExplosion);
  t.addRpc<CM>(CM::kRpcRpcAddTags, "RpcAddTags", "CharacterManagerMultiplayer", &CM::InvokeRpcRpcAddTags);
  t.addRpc<CM>(CM::kRpcRpcEnemyUnitKilled, "RpcEnemyUnitKilled", "CharacterManagerMultiplayer",
               &CM::InvokeRpcRpcEnemyUnitKilled);
  // The channel is given once for the class, after its messages, not message by message.
  t.addClass("CharacterManagerMultiplayer", kChannel);

  using C = CharacterMultiplayerMessages;
  // Only messages are entered. The three synchronised variables need no entry, since writeState
  // and readState are reached as virtual functions.
  t.addCommand<C>(C::kCmdCmdGoToClickedPosition, "CmdGoToClickedPosition", "CharacterMultiplayer",
                  &C::InvokeCmdCmdGoToClickedPosition);
  t.addRpc<C>(C::kRpcRpcSetClosestCastle, "RpcSetClosestCastle", "CharacterMultiplayer", &C::InvokeRpcRpcSetClosestCastle);
  t.addRpc<C>(C::kRpcRpcSetCurrentTarget, "RpcSetCurrentTarget", "CharacterMultiplayer", &C::InvokeRpcRpcSetCurrentTarget);
  t.addRpc<C>(C::kRpcRpcChangeDestination, "RpcChangeDestination", "CharacterMultiplayer",
              &C::InvokeRpcRpcChangeDestination);
  t.addRpc<C>(C::kRpcRpcSetAnimation, "RpcSetAnimation", "CharacterMultiplayer", &C::InvokeRpcRpcSetAnimation);
  t.addRpc<C>(C::kRpcRpcResumeAgent, "RpcResumeAgent", "CharacterMultiplayer", &C::InvokeRpcRpcResumeAgent);
  t.addClass("CharacterMultiplayer", kChannel);

  using A = ArcherMultiplayerMessages;
  t.addCommand<A>(A::kCmdCmdShoot, "CmdShoot", "ArcherMultiplayer", &A::InvokeCmdCmdShoot);
  t.addRpc<A>(A::kRpcRpcAssignArrow, "RpcAssignArrow", "ArcherMultiplayer", &A::InvokeRpcRpcAssignArrow);
  t.addClass("ArcherMultiplayer", kChannel);

  using G = GameManagerMultiplayerMessages;
  // This class has no command, so the result travels only from the server to the clients.
  t.addRpc<G>(G::kRpcRpcEndBattle, "RpcEndBattle", "GameManagerMultiplayer", &G::InvokeRpcRpcEndBattle);
  t.addClass("GameManagerMultiplayer", kChannel);
}

namespace {
// The constant exists for its initialiser: the comma expression runs the registration and yields
// true. If this code is linked from a static library, the linker may leave the object file out
// unless something refers to it, and a call to registerMessageCatalogue provides such a reference.
const bool kCatalogueRegistered = (registerMessageCatalogue(), true);
}  // namespace

}  // namespace cb
