#pragma once
// The base of a game component that takes part in the network exchange: it reaches its
// object's network identity, keeps the dirty bits of its synchronised variables and supplies
// the serialisation hook the session calls for the initial state and for updates.
//
// A synchronised variable is an ordinary field written on the host through a property that
// calls setShared; the host sends the dirty ones at the layer's one interval (kSyncInterval).
// Commands and client RPCs are built by the component's send routines (beginMessage, the
// arguments, then sendCommand or sendRpc) and arrive at the receive routines registered in
// the MessageTable.

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/net/NetEntity.h"
#include "platform/net/Protocol.h"

namespace cb {

class SceneObject;
class NetSession;

class NetComponent : public Component {
 public:
  /// The network identity on this object or the nearest parent; nullptr when there is none.
  NetEntity* entity() const;
  NetId netId() const;
  /// The server runs on this machine.
  bool serverRunning() const;
  /// A client runs on this machine (the host's own client counts).
  bool clientRunning() const;
  /// This component's object is the host's copy.
  bool onServer() const;
  bool ownedHere() const;
  bool isOwnPlayer() const;

  // Synchronised variables.
  std::uint32_t dirtyMask() const { return dirty_; }
  void setDirty(std::uint32_t bits) { dirty_ |= bits; }
  void clearDirty() { dirty_ = 0; }
  /// The set-synchronised-variable operation: a different value is stored and raises `bit`;
  /// an equal one changes nothing.
  template <class T>
  void setShared(T& field, const T& value, std::uint32_t bit) {
    if (field == value) return;
    field = value;
    dirty_ |= bit;
  }

  // The serialisation hook. Returns whether anything was written.
  virtual bool writeState(WireWriter& out, bool initial) { return false; }
  virtual void readState(WireReader& in, bool initial) {}

  /// On the machine whose own player object this is, once it exists with its initial state.
  virtual void onOwnPlayerReady() {}

  // For send and receive routines.
  /// Hands a command frame to the session for the host's copy of this object.
  void sendCommand(WireWriter& frame, std::string_view name);
  /// Hands a client RPC frame to the session for every client copy, the host's own included.
  void sendRpc(WireWriter& frame, std::string_view name);
  /// The object behind a network id read from a message; nullptr when this machine does not know it.
  SceneObject* objectOf(NetId id) const;
  /// The network id of an object's identity; 0 for none.
  static NetId idOf(const SceneObject* object);

 private:
  /// The session of the engine this component's scene belongs to, if one was made.
  NetSession* session() const;
  std::uint32_t dirty_ = 0;
};

}  // namespace cb
