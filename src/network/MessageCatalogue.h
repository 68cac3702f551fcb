#pragma once
// The network message catalogue of the two-player battle: every command, client RPC and
// synchronised variable the two machines exchange, with its fixed id and its arguments in
// order. This file and MessageCatalogue.cpp are the only place the wire format of the game's
// messages is written down; the ids and layouts are the protocol and never change.
//
//   CharacterManagerMultiplayerMessages  deployment, on each player object (5 messages)
//   CharacterMultiplayerMessages         unit behaviour, on each unit (6 messages, 3 variables)
//   ArcherMultiplayerMessages            archers (2 messages)
//   GameManagerMultiplayerMessages       the match, on each player object (1 message)
//
// Each networked component derives from its class's base here and supplies the message
// bodies. The game code calls only the send routines (Call...); the receive routines
// (Invoke...) are what the session calls when a message arrives. Every message goes on
// channel 0.
//
// Send routine of a command: no client here: error "Command function <name> called on
// server."; on the host: the body runs at once, nothing is sent; otherwise the frame (kind 5,
// id, sender, arguments) goes to the host's copy of the object.
// Send routine of a client RPC: no server here: error "RPC Function <name> called on client.";
// otherwise the frame (kind 2) goes to every client copy, the host's own included.
// Receive routine of a command: no server here: error "Command <name> called on client.".
// Receive routine of a client RPC: no client here: error "RPC <name> called on server.".

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"
#include "platform/net/NetComponent.h"

namespace cb {

class SceneObject;

/// Registers the catalogue's handlers, class by class in table order, if not done yet. Runs at
/// program start; calling it again changes nothing.
void registerMessageCatalogue();

// ---------------------------------------------------------------------------------------------
class CharacterManagerMultiplayerMessages : public NetComponent {
 public:
  static constexpr std::int32_t kCmdCmdSpawnUnit = -1522095447;
  static constexpr std::int32_t kCmdCmdEnemyUnitKilled = -1824125869;
  static constexpr std::int32_t kCmdCmdSpawnExplosion = 607277328;
  static constexpr std::int32_t kRpcRpcAddTags = -114572978;
  static constexpr std::int32_t kRpcRpcEnemyUnitKilled = 1211957693;

  // Send routines.
  void CallCmdSpawnUnit(const glm::vec3& position, int unit);
  void CallCmdEnemyUnitKilled(const std::string& tag, const std::string& unitType);
  void CallCmdSpawnExplosion(const glm::vec3& position);
  void CallRpcAddTags(SceneObject* newTroop, const std::string& tag, const std::string& attackTag,
                      const std::string& attackCastleTag, const glm::vec4& color);
  void CallRpcEnemyUnitKilled(const std::string& tag, const std::string& unitType);

  // Receive routines.
  static void InvokeCmdCmdSpawnUnit(Component& target, WireReader& args);
  static void InvokeCmdCmdEnemyUnitKilled(Component& target, WireReader& args);
  static void InvokeCmdCmdSpawnExplosion(Component& target, WireReader& args);
  static void InvokeRpcRpcAddTags(Component& target, WireReader& args);
  static void InvokeRpcRpcEnemyUnitKilled(Component& target, WireReader& args);

  // Bodies.
  virtual void CmdSpawnUnit(const glm::vec3& position, int unit) = 0;
  /// Passes the kill on to every client. A component may refuse kills the host did not decide.
  virtual void CmdEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
    CallRpcEnemyUnitKilled(tag, unitType);
  }
  virtual void CmdSpawnExplosion(const glm::vec3& position) = 0;
  /// `newTroop` is nullptr when this machine does not know the unit.
  virtual void RpcAddTags(SceneObject* newTroop, const std::string& tag, const std::string& attackTag,
                          const std::string& attackCastleTag, const glm::vec4& color) = 0;
  virtual void RpcEnemyUnitKilled(const std::string& tag, const std::string& unitType) = 0;
};

// ---------------------------------------------------------------------------------------------
class CharacterMultiplayerMessages : public NetComponent {
 public:
  static constexpr std::int32_t kCmdCmdGoToClickedPosition = -21025828;
  static constexpr std::int32_t kRpcRpcSetClosestCastle = 2021417014;
  static constexpr std::int32_t kRpcRpcSetCurrentTarget = -1648643089;
  static constexpr std::int32_t kRpcRpcChangeDestination = 436276823;
  static constexpr std::int32_t kRpcRpcSetAnimation = -2080244343;
  static constexpr std::int32_t kRpcRpcResumeAgent = -537048655;

  // Dirty bits of the synchronised variables.
  static constexpr std::uint32_t kClickedPositionBit = 1;
  static constexpr std::uint32_t kCurrentTargetPositionBit = 2;
  static constexpr std::uint32_t kGoingToClickedPosBit = 4;

  // Synchronised variables: written on the host through the properties below.
  glm::vec3 clickedPosition{0};        ///< The point the unit was sent to.
  glm::vec3 currentTargetPosition{0};  ///< The current target's position as the host last saw it.
  bool goingToClickedPos = false;      ///< The unit is walking to clickedPosition.

  void NetworkclickedPosition(const glm::vec3& v) { setShared(clickedPosition, v, kClickedPositionBit); }
  void NetworkcurrentTargetPosition(const glm::vec3& v) { setShared(currentTargetPosition, v, kCurrentTargetPositionBit); }
  void NetworkgoingToClickedPos(bool v) { setShared(goingToClickedPos, v, kGoingToClickedPosBit); }

  bool writeState(WireWriter& out, bool initial) override;
  void readState(WireReader& in, bool initial) override;

  // Send routines.
  void CallCmdGoToClickedPosition(const glm::vec3& position);
  void CallRpcSetClosestCastle(const glm::vec3& attackPosition, int castleId);
  void CallRpcSetCurrentTarget(NetId netID);
  void CallRpcChangeDestination(int newDestination);
  void CallRpcSetAnimation(const std::string& animation, bool state);
  void CallRpcResumeAgent();

  // Receive routines.
  static void InvokeCmdCmdGoToClickedPosition(Component& target, WireReader& args);
  static void InvokeRpcRpcSetClosestCastle(Component& target, WireReader& args);
  static void InvokeRpcRpcSetCurrentTarget(Component& target, WireReader& args);
  static void InvokeRpcRpcChangeDestination(Component& target, WireReader& args);
  static void InvokeRpcRpcSetAnimation(Component& target, WireReader& args);
  static void InvokeRpcRpcResumeAgent(Component& target, WireReader& args);

  // Bodies.
  /// The unit's go-to-point operation.
  void CmdGoToClickedPosition(const glm::vec3& position) { goToClickedPosition(position); }
  virtual void goToClickedPosition(const glm::vec3& position) = 0;
  virtual void RpcSetClosestCastle(const glm::vec3& attackPosition, int castleId) = 0;
  virtual void RpcSetCurrentTarget(NetId netID) = 0;
  virtual void RpcChangeDestination(int newDestination) = 0;
  virtual void RpcSetAnimation(const std::string& animation, bool state) = 0;
  virtual void RpcResumeAgent() = 0;
};

// ---------------------------------------------------------------------------------------------
class ArcherMultiplayerMessages : public NetComponent {
 public:
  static constexpr std::int32_t kCmdCmdShoot = -1165740440;
  static constexpr std::int32_t kRpcRpcAssignArrow = 1661309517;

  /// The archer's latest arrow, or none. The receive routine of RpcAssignArrow stores straight
  /// into it (none when this machine does not know the arrow).
  Ref<SceneObject> newArrow;

  void CallCmdShoot(const glm::quat& rotation);
  void CallRpcAssignArrow(SceneObject* arrow);

  static void InvokeCmdCmdShoot(Component& target, WireReader& args);
  static void InvokeRpcRpcAssignArrow(Component& target, WireReader& args);

  virtual void CmdShoot(const glm::quat& rotation) = 0;
  void RpcAssignArrow(SceneObject* arrow) { newArrow = arrow; }
};

// ---------------------------------------------------------------------------------------------
class GameManagerMultiplayerMessages : public NetComponent {
 public:
  static constexpr std::int32_t kRpcRpcEndBattle = -1983916098;

  void CallRpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills, int player2kills);
  static void InvokeRpcRpcEndBattle(Component& target, WireReader& args);
  virtual void RpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                            int player2kills) = 0;
};

}  // namespace cb
