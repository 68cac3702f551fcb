#pragma once
// The network session: this machine as the host (the server with its own client, Player 1) or
// as a remote client (Player 2), over ENet (UDP), channel 0 reliable and ordered.
//
// What the session does, by phase of the frame:
//   read input    receive: connection events, messages from the other machine, then the
//                 client RPCs the host sent to its own client during the last frame
//   end of frame  on the host, every kSyncInterval: the changed synchronised variables
//
// The exchange, from the client joining to its leaving:
//   1. client to host: hello (protocol name and version). A peer that is not a Castle Battle
//      peer, of another protocol version, or a third player is refused with a reason, which
//      both sides log, and disconnected.
//   2. host to client: welcome (the client's connection id), then a spawn of every networked
//      object that exists, then the client's player object, spawned everywhere.
//   3. commands up, client RPCs, spawns, destroys, authority changes and state updates down.
//   4. either side stops: a clean disconnect; a silent peer times out. The host then destroys
//      the player object of that connection; the client destroys every copy it was sent.
//
// A message that cannot be used (truncated, oversized, malformed, an unknown kind, id or
// object, a command for an object the connection has no authority over, too many messages in
// one second) is dropped with one log line naming the connection and the message; the
// connection goes on.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/net/NetEntity.h"
#include "platform/net/Protocol.h"
#include "platform/scene/Template.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace cb {

class NetComponent;
class SceneObject;
struct MessageHandler;

class NetSession : public Subsystem {
 public:
  enum class Role { Off, Host, Client };

  explicit NetSession(Engine& engine);
  ~NetSession() override;
  /// The current engine's session, created on first use.
  static NetSession& get();
  /// The current engine's session if one was made (nothing networked runs without one).
  static NetSession* find();

  // Starting and stopping.
  /// Hosts on `port` (0: any free port, see port()) at `bindAddress` ("0.0.0.0": every
  /// interface). Creates the host's own player object. False, with the reason in status(),
  /// when the port cannot be opened or the session runs already.
  bool host(std::uint16_t port, const std::string& bindAddress = "0.0.0.0");
  /// Joins a host at `address` (a name or a dotted address) and port. The connection opens
  /// during the next frames; connected() tells when the host has welcomed this client.
  bool join(const std::string& address, std::uint16_t port);
  /// Disconnects cleanly (waiting at most a moment for the other side to confirm) and closes.
  void stop();

  Role role() const { return role_; }
  bool serverRunning() const { return role_ == Role::Host; }
  bool clientRunning() const { return role_ == Role::Host || (role_ == Role::Client && welcomed_); }
  /// The host: running. A client: welcomed by the host.
  bool connected() const { return role_ == Role::Host || welcomed_; }
  /// The port the host listens on.
  std::uint16_t port() const { return port_; }
  /// This machine's connection id (the host's own client is kHostConnection).
  ConnectionId connection() const { return myConnection_; }
  /// Remote players the host has welcomed.
  int remotePlayers() const;
  /// One line for the connection menu: what the session is doing, or why it stopped.
  const std::string& status() const { return status_; }

  // Content.
  /// Makes a template spawnable; its root's NetEntity gives the asset id. Throws SceneError for
  /// a template without one, or with an asset id another template has.
  void registerTemplate(const Template& t);
  /// The player object created once for each connection, at starts[connection] (the first for
  /// the host's own, the second for the remote player).
  void setPlayerTemplate(const Template& t, std::vector<glm::vec3> starts);

  // Networked objects.
  /// Server spawn: gives the object (made from a registered template) its network id and
  /// creates its copy on every client, with the state its networked components write.
  /// `owner` gets authority over it. False, with an error line, when it cannot be spawned.
  bool spawn(SceneObject* object, ConnectionId owner = kNoConnection);
  /// Gives `owner` authority over a spawned object (kNoConnection: nobody but the host).
  void setOwner(NetEntity& entity, ConnectionId owner);
  SceneObject* objectOf(NetId id) const;
  NetEntity* entityOf(NetId id) const;
  std::size_t objectCount() const { return entities_.size(); }

  // For the send routines (NetComponent).
  void sendCommand(NetComponent& from, WireWriter& frame, std::string_view name);
  void sendRpc(NetComponent& from, WireWriter& frame, std::string_view name);
  /// From NetEntity::onDestroy.
  void entityGone(NetEntity& entity);

  /// Counters of this session, for tests, tools and the benchmark.
  struct Counters {
    std::uint64_t messagesSent = 0, bytesSent = 0, messagesReceived = 0, bytesReceived = 0, dropped = 0;
  };
  const Counters& counters() const { return counters_; }
  /// Called with every frame this session hands to ENet (tests and tools look at the bytes).
  std::function<void(ConnectionId to, std::span<const std::uint8_t> frame)> sentTap;
  /// ENet's own count of UDP bytes sent and received (headers and acknowledgements included).
  std::uint64_t udpBytesSent() const;
  std::uint64_t udpBytesReceived() const;

  // Subsystem.
  void readInput() override;
  void frameEnded() override;

 private:
  bool readyToStart();  // Off and the network library up; otherwise says why in the status
  struct Link;
  void poll();
  void onConnect(ENetPeer* peer);
  void onDisconnect(ENetPeer* peer, std::uint32_t data);
  void onReceive(Link& link, std::span<const std::uint8_t> bytes);
  void hostReceive(Link& link, std::int16_t kind, WireReader& body);
  void clientReceive(Link& link, std::int16_t kind, WireReader& body);
  void receiveHello(Link& link, WireReader& body);
  void receiveWelcome(Link& link, WireReader& body);
  void receiveMessage(MessageKind kind, WireReader& body, ConnectionId from);
  void receiveSpawn(WireReader& body);
  void receiveDestroy(WireReader& body);
  void receiveAuthority(WireReader& body);
  void receiveStateUpdate(WireReader& body);
  void deliverLocalRpcs();
  void sendUpdates();
  void welcome(Link& link);
  void createPlayer(ConnectionId connection);
  WireWriter spawnFrame(NetEntity& entity);
  void refuse(Link& link, const std::string& reason);
  void send(Link& link, WireWriter& frame);
  void sendToClients(WireWriter& frame);
  void drop(const std::string& from, std::string_view what, const std::string& why);
  std::string describe(const Link& link) const;
  bool withinRate(Link& link);
  void clientLost(const std::string& why);
  void leaveHost(Link& link);
  Link* hostLink() const;

  Engine& engine_;
  Role role_ = Role::Off;
  ENetHost* enet_ = nullptr;
  std::vector<std::unique_ptr<Link>> links_;
  std::uint16_t port_ = 0;
  ConnectionId myConnection_ = kNoConnection;
  ConnectionId nextConnection_ = 1;
  bool welcomed_ = false;
  std::string status_ = "not connected";
  NetId nextId_ = 1;
  std::unordered_map<NetId, Ref<NetEntity>> entities_;
  std::vector<Ref<NetEntity>> spawnOrder_;  // the host's objects in spawn order, for a new client
  std::unordered_map<int, Template> templates_;  // by asset id
  Template playerTemplate_;
  std::vector<glm::vec3> starts_;
  std::deque<std::vector<std::uint8_t>> localRpcs_;  // for the host's own client
  double nextSync_ = 0;
  Counters counters_;
};

}  // namespace cb
