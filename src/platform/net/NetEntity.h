#pragma once
// The network identity of a networked object: its network id, which template it was made from
// (the asset id, the same number on every machine), which connection has authority over it and
// whether it is this machine's own player object. The session fills everything but `assetId`.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/Wire.h"

namespace cb {

class NetComponent;

/// A connection as the host numbers them: 0 is the host's own client, 1 the remote player.
using ConnectionId = std::int32_t;
inline constexpr ConnectionId kNoConnection = -1;
inline constexpr ConnectionId kHostConnection = 0;

class NetEntity : public Component {
 public:
  /// The template's number, set in the template file. [Limit: >= 1, unique among the templates
  /// the network hub registers]
  int assetId = 0;

  NetId netId() const { return netId_; }
  /// The copy on the host (true there for every networked object).
  bool onServer() const { return onServer_; }
  /// A client runs on this machine and this object is part of its world.
  bool onClient() const { return onClient_; }
  /// The connection with authority over the object (kNoConnection: only the host).
  ConnectionId owner() const { return owner_; }
  /// This machine's client has authority over the object.
  bool ownedHere() const { return ownedHere_; }
  /// The player object of this machine's own connection.
  bool isOwnPlayer() const { return ownPlayer_; }
  /// The player object of some connection (either machine's).
  bool isPlayer() const { return player_; }

  /// The networked components that belong to this identity, in the order both machines use.
  std::vector<NetComponent*> parts() const;

  void onDestroy() override;

 private:
  friend class NetSession;
  NetId netId_ = 0;
  ConnectionId owner_ = kNoConnection;
  bool onServer_ = false;
  bool onClient_ = false;
  bool ownedHere_ = false;
  bool ownPlayer_ = false;
  bool player_ = false;
};

}  // namespace cb
