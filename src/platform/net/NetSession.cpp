/*
 * Runs a two-player game over ENet in which the host holds the real objects and the client mirrors
 * them. readInput handles ENet's events and then the host's queued local RPCs; received bytes pass
 * through onReceive to hostReceive or clientReceive, and a WireError that gets back to onReceive
 * costs only that message. Hello and welcome must come first on a connection, then spawn frames,
 * then calls and updates. frameEnded sends changed state and flushes. These steps share role_,
 * links_ and entities_, which stop() resets, and stop() can run while a message is being handled.
 */
#include "platform/net/NetSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <enet/enet.h>
#include <spdlog/spdlog.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/net/MessageTable.h"
#include "platform/net/NetComponent.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneLoader.h"

namespace cb {

namespace {

// The data of a disconnect we start ourselves, so that the other side can tell a clean stop
// from a lost connection (ENet reports both as a disconnect, a time-out with data 0).
constexpr enet_uint32 kCleanStop = 0xCB01;
// A peer that has not said hello within this many seconds is not a Castle Battle peer.
constexpr double kHelloSeconds = 5.0;
// How long stop() waits for the queued messages to arrive and the other side to confirm the
// disconnect, in milliseconds: a few round trips of a slow, lossy link.
constexpr int kStopWaitMs = 1000;
// The host accepts one remote player; the extra slots let it tell others why they are refused.
constexpr std::size_t kPeerSlots = 4;
// ENet's time-out for a silent peer: at least 3 s, at most 10 s of unanswered packets.
constexpr enet_uint32 kTimeoutMinMs = 3000, kTimeoutMaxMs = 10000;

// Remembers whether initialisation worked, so that enet_deinitialize is called only to match a
// successful enet_initialize.
struct EnetLibrary {
  EnetLibrary() { ok = enet_initialize() == 0; }
  ~EnetLibrary() {
    if (ok) enet_deinitialize();
  }
  bool ok = false;
};

// The local static is built on the first call and its result is kept: after a failure, later calls
// return false without another attempt.
bool enetReady() {
  static EnetLibrary library;
  return library.ok;
}

std::string addressText(const ENetAddress& a) {
  char ip[64] = "?";
  enet_address_get_host_ip(&a, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(a.port);
}

// steady_clock does not jump when the system time is changed, so the hello limit and the stop
// deadlines built on it hold.
double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// links_ owns each Link, while the ENet peer's data field holds a plain pointer to it. Whoever
// removes a Link while its peer can still report events must clear that field first.
struct NetSession::Link {
  ConnectionId id = kNoConnection;
  ENetPeer* peer = nullptr;
  std::string address;
  bool greeted = false;  // host: its hello was accepted; client: the host welcomed us
  bool closing = false;  // refused or stopping: nothing more is read from it
  double openedAt = 0;
  // In seconds of the engine's real time, set by withinRate; openedAt comes from steadySeconds, so
  // the two must not be compared.
  double windowStart = 0;
  int windowCount = 0;
  bool overLimitLogged = false;
};

NetSession::NetSession(Engine& engine) : engine_(engine) {}

NetSession::~NetSession() { stop(); }

NetSession& NetSession::get() { return Engine::current().system<NetSession>(); }

NetSession* NetSession::find() { return Engine::exists() ? Engine::current().findSystem<NetSession>() : nullptr; }

// A refused peer stops counting as soon as it is marked closing, before ENet reports its
// disconnect, so its place is free at once.
int NetSession::remotePlayers() const {
  if (role_ != Role::Host) return 0;
  return int(std::count_if(links_.begin(), links_.end(), [](const auto& l) { return l->greeted && !l->closing; }));
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping

bool NetSession::readyToStart() {
  if (role_ != Role::Off) {
    status_ = "already running; stop first";
    return false;
  }
  if (!enetReady()) {
    status_ = "the network library could not start";
    spdlog::error("net: {}", status_);
    return false;
  }
  return true;
}

// Each failure returns with role_ still Off and enet_ null, so the player can try again. After
// success the role and connection number are set before createPlayer, because spawn works only in
// the Host role.
bool NetSession::host(std::uint16_t port, const std::string& bindAddress) {
  if (!readyToStart()) return false;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    status_ = "cannot host: '" + bindAddress + "' is not an IPv4 address";
    spdlog::error("net: {}", status_);
    return false;
  }
  address.port = port;
  // One channel for all traffic; the two zeros tell ENet to set no bandwidth limit.
  enet_ = enet_host_create(&address, kPeerSlots, 1, 0, 0);
  if (!enet_) {
    status_ = "cannot host on " + bindAddress + ":" + std::to_string(port) + " (is the port in use?)";
    spdlog::error("net: {}", status_);
    return false;
  }
  port_ = enet_->address.port;
  role_ = Role::Host;
  myConnection_ = kHostConnection;
  nextConnection_ = 1;
  nextSync_ = engine_.clock().realTime + kSyncInterval;
  status_ = "hosting on port " + std::to_string(port_) + ", waiting for the second player";
  spdlog::info("net: {}", status_);
  createPlayer(kHostConnection);
  return true;
}

// True means only that the attempt has begun. The result arrives later through poll: onConnect
// sends the hello and receiveWelcome completes the join, while a failure ends in onDisconnect or
// leaveHost. A host name is looked up here, which can block for a while.
bool NetSession::join(const std::string& address, std::uint16_t port) {
  if (!readyToStart()) return false;
  ENetAddress to{};
  if (address.empty() || enet_address_set_host(&to, address.c_str()) != 0) {
    status_ = "cannot join: unknown address '" + address + "'";
    spdlog::error("net: {}", status_);
    return false;
  }
  to.port = port;
  enet_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!enet_) {
    status_ = "cannot join: no local port";
    spdlog::error("net: {}", status_);
    return false;
  }
  ENetPeer* peer = enet_host_connect(enet_, &to, 1, 0);
  if (!peer) {
    // Without this, enet_ would stay set while role_ is Off; stop() returns early in that role, so
    // it would not release the host either.
    enet_host_destroy(enet_);
    enet_ = nullptr;
    status_ = "cannot join " + address + ":" + std::to_string(port);
    spdlog::error("net: {}", status_);
    return false;
  }
  // The 0 keeps ENet's default retry limit; only the shortest and longest time are changed.
  enet_peer_timeout(peer, 0, kTimeoutMinMs, kTimeoutMaxMs);
  auto link = std::make_unique<Link>();
  link->id = kHostConnection;
  link->peer = peer;
  link->address = addressText(to);
  link->openedAt = steadySeconds();
  // Events carry only the peer, and this pointer leads back to the Link. Moving the unique_ptr
  // into links_ does not move the Link, so the pointer stays valid.
  peer->data = link.get();
  links_.push_back(std::move(link));
  role_ = Role::Client;
  welcomed_ = false;
  myConnection_ = kNoConnection;
  status_ = "connecting to " + address + ":" + std::to_string(port);
  spdlog::info("net: {}", status_);
  return true;
}

// Can block for about a second while peers confirm. With links_ empty there is nobody to wait for,
// which is why the paths that lose the host clear links_ before they get here.
void NetSession::stop() {
  if (role_ == Role::Off) return;
  const bool wasHost = role_ == Role::Host;
  // 1. Tell every peer we are going once what is queued for it has arrived (a plain disconnect
  //    would throw away the last calls, such as the end of a match sent in this frame), and
  //    give them a moment to confirm.
  for (auto& l : links_)
    if (l->peer) enet_peer_disconnect_later(l->peer, kCleanStop);
  if (enet_) {
    enet_host_flush(enet_);
    const double until = steadySeconds() + kStopWaitMs / 1000.0;
    ENetEvent ev;
    std::size_t open = links_.size();
    // Each service call waits up to 10 ms, so the loop does not spin. Packets that still arrive
    // are destroyed unread, and each disconnect event counts one peer as done.
    while (open > 0 && steadySeconds() < until) {
      if (enet_host_service(enet_, &ev, 10) <= 0) continue;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) --open;
    }
    // A peer that did not answer in time still hears that we went (what was queued for it has
    // been sent by now; only its confirmation is missing).
    for (auto& l : links_)
      if (l->peer && l->peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(l->peer, kCleanStop);
    enet_host_destroy(enet_);
    enet_ = nullptr;
  }
  links_.clear();
  localRpcs_.clear();
  role_ = Role::Off;
  welcomed_ = false;
  myConnection_ = kNoConnection;
  // 2. The client's copies belonged to the session; the host keeps its objects as plain ones.
  auto entities = std::move(entities_);
  entities_.clear();
  spawnOrder_.clear();
  for (auto& [id, ref] : entities) {
    NetEntity* e = ref.get();
    if (!e) continue;
    // The id goes to 0 before the object is destroyed, so entityGone returns at once when
    // onDestroy calls it. The loop walks a local map for the same reason: nothing that happens
    // during destruction can change it.
    e->netId_ = 0;
    e->onServer_ = e->onClient_ = e->ownedHere_ = false;
    if (!wasHost) engine_.scene().destroy(&e->object());
  }
  status_ = "stopped";
  spdlog::info("net: {}", wasHost ? "host stopped" : "client stopped");
}

// ---------------------------------------------------------------------------------------------
// Content and objects

void NetSession::registerTemplate(const Template& t) {
  auto entity = SceneLoader::readComponent<NetEntity>(t);
  if (!entity) throw SceneError(t.path() + ": a spawnable template needs a NetEntity component on its root");
  if (entity->assetId < 1) throw SceneError(t.path() + ": NetEntity.assetId must be 1 or more");
  // emplace leaves an existing entry alone. The same template may therefore be registered twice,
  // for example as player template and as spawnable, while a second path with the same asset id
  // throws.
  auto [it, added] = templates_.emplace(entity->assetId, t);
  if (!added && it->second.path() != t.path())
    throw SceneError(t.path() + ": asset id " + std::to_string(entity->assetId) + " is taken by " + it->second.path());
}

void NetSession::setPlayerTemplate(const Template& t, std::vector<glm::vec3> starts) {
  // Registration comes first, so if it throws, the earlier player template and starts remain. An
  // empty template is accepted; createPlayer then makes no player objects.
  if (t) registerTemplate(t);
  playerTemplate_ = t;
  starts_ = std::move(starts);
}

void NetSession::createPlayer(ConnectionId connection) {
  if (!playerTemplate_) return;
  // The host takes the first start; remote players share the others in turn, so a player who
  // joins again after one left (a new connection number) still stands on a remote start.
  glm::vec3 at(0);
  // With three starts the host stands on index 0, connection 1 on 1 + 0 % 2 = 1, connection 2 on 1
  // + 1 % 2 = 2 and connection 3 on index 1 again. A single start is shared by everyone, which
  // also keeps the modulo from dividing by zero.
  if (!starts_.empty()) {
    if (connection == kHostConnection || starts_.size() == 1)
      at = starts_.front();
    else
      at = starts_[1 + std::size_t(connection - 1) % (starts_.size() - 1)];
  }
  SceneObject* player = nullptr;
  try {
    player = engine_.scene().createFrom(playerTemplate_, at, glm::quat(1, 0, 0, 0));
  } catch (const SceneError& e) {
    spdlog::error("net: cannot create the player object of connection {}: {}", connection, e.what());
    return;
  }
  NetEntity* e = player->get<NetEntity>();
  if (!e) return;
  // Set before spawn, because spawnFrame writes this flag and the client decides from it whether
  // the object is its own player.
  e->player_ = true;
  if (!spawn(player, connection)) return;
  // Only the host's own player is announced here; on the client receiveSpawn does the same after
  // reading the initial state.
  if (connection == kHostConnection) {
    e->ownPlayer_ = true;
    for (NetComponent* part : e->parts()) part->onOwnPlayerReady();
  }
}

// The position in this list is the part index used in spawn and state frames, so both machines
// must build the same list for a template. The entity() test leaves out components below a nested
// NetEntity, which belong to that identity.
std::vector<NetComponent*> NetEntity::parts() const {
  std::vector<NetComponent*> out;
  for (NetComponent* c : object().getAllInChildren<NetComponent>(true))
    if (c->entity() == this) out.push_back(c);
  return out;
}

void NetEntity::onDestroy() {
  // Without a session there is nothing to unregister, so a null result is simply skipped.
  if (NetSession* s = object().scene().engine().findSystem<NetSession>()) s->entityGone(*this);
}

bool NetSession::spawn(SceneObject* object, ConnectionId owner) {
  if (!object) return false;
  if (role_ != Role::Host) {
    spdlog::error("net: cannot spawn '{}': only the host spawns objects", object->name);
    return false;
  }
  NetEntity* e = object->get<NetEntity>();
  if (!e) {
    spdlog::error("net: cannot spawn '{}': it has no NetEntity", object->name);
    return false;
  }
  // Spawning an object that is already spawned succeeds without sending anything, and `owner` is
  // ignored in that case; setOwner is the way to change it.
  if (e->netId_ != 0) return true;
  if (!templates_.count(e->assetId)) {
    spdlog::error("net: cannot spawn '{}': its asset id {} is not registered (add its template to the network hub's "
                  "spawnable templates)",
                  object->name, e->assetId);
    return false;
  }
  e->netId_ = nextId_++;
  e->onServer_ = e->onClient_ = true;
  e->owner_ = owner;
  e->ownedHere_ = owner == kHostConnection;
  // entities_ finds an object by the id in a message, while spawnOrder_ keeps the order in which
  // welcome replays objects and sendUpdates visits them. An object must be in both.
  entities_[e->netId_] = e;
  spawnOrder_.push_back(e);
  // The frame is built last because it reads the id and owner assigned above. Clients that join
  // later get a fresh frame from welcome, with the state of that moment.
  WireWriter frame = spawnFrame(*e);
  sendToClients(frame);
  return true;
}

// Spawn: network id, asset id, position, rotation, owner (int), player object (bool), the count
// of networked parts, then each part's initial state as a byte count and the bytes.
WireWriter NetSession::spawnFrame(NetEntity& e) {
  WireWriter w = beginFrame(MessageKind::Spawn);
  Transform& t = e.object().transform;
  w.writeNetId(e.netId_);
  w.writePacked(std::uint32_t(e.assetId));
  w.writeVec3(t.position());
  w.writeQuat(t.rotation());
  w.writeInt(e.owner_);
  w.writeBool(e.player_);
  const auto parts = e.parts();
  w.writePacked(std::uint32_t(parts.size()));
  for (NetComponent* part : parts) {
    // Each part writes into its own buffer because the byte count has to precede the bytes. The
    // hook's result is ignored here: a part that writes nothing is sent with length 0, so the
    // client's list stays aligned.
    WireWriter state;
    part->writeState(state, true);
    w.writePacked(std::uint32_t(state.size()));
    w.writeBytes(state.bytes());
  }
  return w;
}

// A client is told only whether it has authority itself, not who does. With owner 1, link 1
// receives true; with owner 0 or kNoConnection every link receives false. Objects that are not
// spawned are left unchanged.
void NetSession::setOwner(NetEntity& e, ConnectionId owner) {
  if (role_ != Role::Host || e.netId_ == 0) return;
  e.owner_ = owner;
  e.ownedHere_ = owner == kHostConnection;
  for (auto& l : links_) {
    if (!l->greeted || l->closing) continue;
    WireWriter w = beginFrame(MessageKind::Authority);
    w.writeNetId(e.netId_);
    w.writeBool(owner == l->id);
    send(*l, w);
  }
}

SceneObject* NetSession::objectOf(NetId id) const {
  NetEntity* e = entityOf(id);
  return e ? &e->object() : nullptr;
}

// Gives nullptr for id 0, an unknown id, an empty reference and an object already marked
// destroyed, so callers need just one check before using the result.
NetEntity* NetSession::entityOf(NetId id) const {
  if (id == 0) return nullptr;
  auto it = entities_.find(id);
  if (it == entities_.end()) return nullptr;
  NetEntity* e = it->second.get();
  return (e && !e->object().destroyed()) ? e : nullptr;
}

void NetSession::entityGone(NetEntity& e) {
  // stop() and receiveDestroy zero the id before they destroy an object, so they end here. Only an
  // object that goes away while still spawned continues, and on the host that is what sends the
  // destroy message to the clients.
  if (e.netId_ == 0) return;
  const NetId id = e.netId_;
  e.netId_ = 0;
  entities_.erase(id);
  std::erase_if(spawnOrder_, [&](const Ref<NetEntity>& r) { return !r || r.get() == &e; });
  if (role_ != Role::Host) return;
  WireWriter w = beginFrame(MessageKind::Destroy);
  w.writeNetId(id);
  sendToClients(w);
}

// ---------------------------------------------------------------------------------------------
// Sending

void NetSession::send(Link& link, WireWriter& frame) {
  // Nothing is sent on a closing link, so a last message has to be queued before `closing` is set,
  // as refuse does.
  if (!link.peer || link.closing) return;
  try {
    finishFrame(frame);
  } catch (const WireError& e) {
    spdlog::error("net: not sent to {}: {}", describe(link), e.what());
    return;
  }
  ENetPacket* p = enet_packet_create(frame.bytes().data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet takes over the packet only when enet_peer_send succeeds; after a failure it is still ours
  // to destroy. The counters and sentTap below see only frames that were queued.
  if (!p || enet_peer_send(link.peer, kChannel, p) != 0) {
    if (p) enet_packet_destroy(p);
    spdlog::error("net: could not queue a message for {}", describe(link));
    return;
  }
  ++counters_.messagesSent;
  counters_.bytesSent += frame.size();
  if (sentTap) sentTap(link.id, frame.bytes());
}

void NetSession::sendToClients(WireWriter& frame) {
  for (auto& l : links_)
    if (l->greeted && !l->closing) {
      // send finishes the frame it is given, so each link gets its own copy and the caller's frame
      // is left as it was.
      WireWriter copy = frame;
      send(*l, copy);
    }
}

void NetSession::sendCommand(NetComponent& from, WireWriter& frame, std::string_view name) {
  Link* host = hostLink();
  if (role_ != Role::Client || !host || !welcomed_) {
    spdlog::error("net: command {} not sent: this machine is not a connected client", name);
    return;
  }
  NetEntity* e = from.entity();
  if (!e || e->netId_ == 0) {
    spdlog::error("net: command {} not sent: '{}' is not a spawned networked object", name, from.object().name);
    return;
  }
  // This check reports the mistake on the machine that made it. The host makes its own decision in
  // receiveMessage from its record of the owner.
  if (!e->ownedHere_) {
    spdlog::error("net: command {} not sent: this client has no authority over object {} ('{}')", name, e->netId_,
                  from.object().name);
    return;
  }
  send(*host, frame);
}

void NetSession::sendRpc(NetComponent& from, WireWriter& frame, std::string_view name) {
  NetEntity* e = from.entity();
  if (!e || e->netId_ == 0) {
    spdlog::error("net: client RPC {} not sent: '{}' is not a spawned networked object", name, from.object().name);
    return;
  }
  try {
    // The frame is finished here as well as in send, because the bytes stored in localRpcs_ do not
    // pass through send, yet deliverLocalRpcs reads them with readFrame like a received frame.
    finishFrame(frame);
  } catch (const WireError& err) {
    spdlog::error("net: client RPC {} not sent: {}", name, err.what());
    return;
  }
  sendToClients(frame);
  // The host's own client gets it at the start of the next frame, like the remote one: a body
  // never runs inside the routine that sent it.
  localRpcs_.push_back(frame.bytes());
}

// Queues the reason first, then marks the link, then asks for a disconnect that waits for queued
// packets. The Link stays in links_ until its disconnect is handled, so this can be called from a
// loop over links_. The reason is cut to kMaxStringBytes.
void NetSession::refuse(Link& link, const std::string& reason) {
  spdlog::error("net: refused {}: {}", describe(link), reason);
  WireWriter w = beginFrame(MessageKind::Refusal);
  w.writeString(reason.substr(0, kMaxStringBytes));
  send(link, w);
  link.closing = true;
  enet_peer_disconnect_later(link.peer, kCleanStop);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void NetSession::readInput() {
  if (role_ == Role::Off) return;
  poll();
  deliverLocalRpcs();
}

// A time-out of 0 handles the events that are ready and does not wait for more. enet_ is tested
// again on each pass because a handler can end the session and destroy the ENet host.
void NetSession::poll() {
  ENetEvent ev;
  while (enet_ && enet_host_service(enet_, &ev, 0) > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: onConnect(ev.peer); break;
      case ENET_EVENT_TYPE_DISCONNECT: onDisconnect(ev.peer, ev.data); break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // The pointer is null once the Link is gone, and a closing link is no longer listened to;
        // in both cases the packet is still destroyed below.
        if (Link* l = static_cast<Link*>(ev.peer->data); l && !l->closing)
          onReceive(*l, {ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
    if (role_ == Role::Off) return;  // a refusal or a lost host closed the session
  }
  // Peers that connected but never said hello.
  if (role_ == Role::Host) {
    // A refused link is marked closing, so it is not refused again on the next frame while its
    // disconnect is under way.
    const double now = steadySeconds();
    for (auto& l : links_)
      if (!l->greeted && !l->closing && now - l->openedAt > kHelloSeconds)
        refuse(*l, "no hello within " + std::to_string(int(kHelloSeconds)) + " s; not a Castle Battle peer");
  }
}

void NetSession::onConnect(ENetPeer* peer) {
  // A client speaks first: the connect event only shows that ENet reached something, and the hello
  // lets the host check who is calling. The host just records the link here and waits for that
  // hello.
  if (role_ == Role::Client) {
    if (Link* l = hostLink(); l && l->peer == peer) {
      WireWriter hello = beginFrame(MessageKind::Hello);
      hello.writeString(kProtocolName);
      hello.writePacked(kProtocolVersion);
      send(*l, hello);
      status_ = "connected to " + l->address + ", waiting for the host";
    }
    return;
  }
  enet_peer_timeout(peer, 0, kTimeoutMinMs, kTimeoutMaxMs);
  auto link = std::make_unique<Link>();
  // Numbers count up from 1 and are not reused while the game is hosted, so a player who rejoins
  // is a new connection.
  link->id = nextConnection_++;
  link->peer = peer;
  link->address = addressText(peer->address);
  link->openedAt = steadySeconds();
  peer->data = link.get();
  spdlog::info("net: connection {} from {} opened", link->id, link->address);
  links_.push_back(std::move(link));
}

void NetSession::onDisconnect(ENetPeer* peer, std::uint32_t data) {
  Link* l = static_cast<Link*>(peer->data);
  // Cleared before the Link is removed below, so the peer does not keep a pointer to freed memory.
  peer->data = nullptr;
  if (!l) return;
  const std::string how = data == kCleanStop ? "closed by the other side" : "timed out";
  if (role_ == Role::Client) {
    const bool refused = l->closing;
    links_.clear();
    clientLost(refused ? status_ : (welcomed_ ? "the host connection " + how : "could not reach the host (" + how + ")"));
    return;
  }
  const ConnectionId id = l->id;
  const bool greeted = l->greeted;
  spdlog::info("net: connection {} ({}) {}", id, l->address, how);
  std::erase_if(links_, [&](const auto& p) { return p.get() == l; });
  // A connection that was never welcomed has no player object, and the status line need not
  // mention it.
  if (!greeted) return;
  // The player object of the connection leaves with it; its other objects stay with the host.
  std::vector<SceneObject*> leaving;
  // The players are collected first and destroyed after the loop, because entityGone erases from
  // entities_ and would disturb this iteration. Other objects only lose their owner; with
  // kNoConnection no client's command for them is accepted.
  for (auto& [nid, e] : entities_) {
    if (!e || e->owner_ != id) continue;
    if (e->player_) leaving.push_back(&e->object());
    e->owner_ = kNoConnection;
  }
  for (SceneObject* o : leaving) engine_.scene().destroy(o);
  status_ = "the second player left; hosting on port " + std::to_string(port_);
}

// A refusal either way is final: the client goes at once instead of waiting for the host to
// confirm a disconnect it started itself.
void NetSession::leaveHost(Link& link) {
  // `closing` is set here only if this client refused the host. When the host refused us there is
  // nothing left to deliver, and the code goes straight to the immediate disconnect.
  if (link.closing) {
    // We refused the host: let the refusal arrive before the disconnect (an arriving disconnect
    // discards what the other side has not handed out yet), waiting a moment at most.
    enet_host_flush(enet_);
    const double until = steadySeconds() + kStopWaitMs / 1000.0;
    ENetEvent ev;
    while (steadySeconds() < until && link.peer->state != ENET_PEER_STATE_DISCONNECTED) {
      if (enet_host_service(enet_, &ev, 10) <= 0) continue;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
  }
  if (link.peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(link.peer, kCleanStop);
  // enet_peer_disconnect_now raises no event on this side, so the peer and the Link are separated
  // by hand before the Link is freed.
  link.peer->data = nullptr;
  link.peer = nullptr;
  // A copy, because stop() writes its own text into status_.
  const std::string why = status_;
  links_.clear();
  clientLost(why);
}

void NetSession::clientLost(const std::string& why) {
  status_ = why;
  spdlog::warn("net: {}", why);
  // stop() leaves "stopped" in status_; the reason is put back afterwards so that the menu can
  // show why the game ended.
  const std::string keep = status_;
  stop();
  status_ = keep;
}

// Counts in windows of at least one second, each opened by the first message after the last one
// ran out. The count rises before the test, so exactly kMaxMessagesPerSecond messages pass per
// window. The rest are dropped with one log line, and the connection stays open.
bool NetSession::withinRate(Link& link) {
  const double now = engine_.clock().realTime;
  if (now - link.windowStart >= 1.0) {
    link.windowStart = now;
    link.windowCount = 0;
    link.overLimitLogged = false;
  }
  if (++link.windowCount <= kMaxMessagesPerSecond) return true;
  ++counters_.dropped;
  if (!link.overLimitLogged)
    spdlog::error("net: {} sends more than {} messages a second; dropping the rest of this second's", describe(link),
                  kMaxMessagesPerSecond);
  link.overLimitLogged = true;
  return false;
}

void NetSession::onReceive(Link& link, std::span<const std::uint8_t> bytes) {
  ++counters_.messagesReceived;
  counters_.bytesReceived += bytes.size();
  if (!withinRate(link)) return;
  // Declared outside the try block so that the catch can name the message; it stays 0 if the
  // header itself cannot be read.
  std::int16_t kind = 0;
  try {
    FrameHeader h = readFrame(bytes);
    kind = h.kind;
    if (!isKnownKind(kind)) throw WireError("unknown message kind " + std::to_string(kind));
    if (role_ == Role::Host)
      hostReceive(link, kind, h.body);
    else
      clientReceive(link, kind, h.body);
  } catch (const WireError& e) {
    drop(describe(link), std::string(kindName(kind)) + " of " + std::to_string(bytes.size()) + " bytes", e.what());
  }
}

void NetSession::drop(const std::string& from, std::string_view what, const std::string& why) {
  ++counters_.dropped;
  spdlog::error("net: dropped a {} from {}: {}", what, from, why);
}

std::string NetSession::describe(const Link& link) const {
  if (role_ == Role::Client) return "the host (" + link.address + ")";
  return "connection " + std::to_string(link.id) + " (" + link.address + ")";
}

void NetSession::hostReceive(Link& link, std::int16_t kind, WireReader& body) {
  // Hello and refusal are the only kinds accepted from a link that has not been greeted. After
  // those two checks a client may send nothing but commands.
  if (MessageKind(kind) == MessageKind::Hello) return receiveHello(link, body);
  if (MessageKind(kind) == MessageKind::Refusal) {
    spdlog::error("net: {} refused this host: {}", describe(link), body.readString());
    link.closing = true;
    // The Link and the player object stay until ENet reports the disconnect; onDisconnect then
    // removes both.
    enet_peer_disconnect(link.peer, kCleanStop);
    return;
  }
  if (!link.greeted) throw WireError("a " + std::string(kindName(kind)) + " before the hello");
  if (MessageKind(kind) != MessageKind::Command)
    throw WireError(std::string("a client may not send a ") + kindName(kind));
  receiveMessage(MessageKind::Command, body, link.id);
}

void NetSession::clientReceive(Link& link, std::int16_t kind, WireReader& body) {
  switch (MessageKind(kind)) {
    case MessageKind::Welcome: return receiveWelcome(link, body);
    case MessageKind::Refusal: {
      const std::string reason = body.readString();
      status_ = "refused by the host: " + reason;
      spdlog::error("net: {}", status_);
      return leaveHost(link);
    }
    default: break;
  }
  // Before the welcome myConnection_ is not known, and a spawn needs it to decide whether the
  // object is owned here.
  if (!welcomed_) throw WireError("a " + std::string(kindName(kind)) + " before the welcome");
  switch (MessageKind(kind)) {
    case MessageKind::Rpc: return receiveMessage(MessageKind::Rpc, body, kHostConnection);
    case MessageKind::Spawn: return receiveSpawn(body);
    case MessageKind::Destroy: return receiveDestroy(body);
    case MessageKind::Authority: return receiveAuthority(body);
    case MessageKind::StateUpdate: return receiveStateUpdate(body);
    default: throw WireError(std::string("the host may not send a ") + kindName(kind));
  }
}

void NetSession::receiveHello(Link& link, WireReader& body) {
  if (link.greeted) throw WireError("a second hello");
  std::string name;
  std::uint32_t version = 0;
  try {
    name = body.readString();
    version = body.readPacked();
    body.expectEnd();
  } catch (const WireError&) {
    // Refusing ends the connection and tells the other side why; letting the WireError through to
    // onReceive would only drop the message and leave the link open.
    return refuse(link, "its hello is not a Castle Battle hello; not a Castle Battle peer");
  }
  if (name != kProtocolName) return refuse(link, "not a Castle Battle peer");
  if (version != kProtocolVersion)
    return refuse(link, "protocol version " + std::to_string(version) + " does not match the host's version " +
                            std::to_string(kProtocolVersion) + "; both players need the same version of the game");
  // This link is not greeted yet, so the count covers only the others: one accepted player is
  // enough to refuse the newcomer.
  if (remotePlayers() >= 1) return refuse(link, "this game already has its second player");
  welcome(link);
}

void NetSession::welcome(Link& link) {
  // Set before createPlayer runs, because sendToClients skips links that are not greeted. The
  // welcome is sent ahead of the spawn frames since the client rejects those until it has been
  // welcomed; reliable packets on one channel keep that order.
  link.greeted = true;
  WireWriter w = beginFrame(MessageKind::Welcome);
  w.writeString(kProtocolName);
  w.writePacked(kProtocolVersion);
  w.writeInt(link.id);
  send(link, w);
  // Everything that exists, in spawn order, then the newcomer's player object for everyone.
  for (const Ref<NetEntity>& e : spawnOrder_)
    if (e && e->netId_) {
      WireWriter s = spawnFrame(*e);
      send(link, s);
    }
  status_ = "hosting on port " + std::to_string(port_) + ", the second player joined from " + link.address;
  spdlog::info("net: connection {} ({}) joined", link.id, link.address);
  // The newcomer's player is spawned last, so its frame arrives after those of all existing
  // objects, and it goes out through sendToClients like any other spawn.
  createPlayer(link.id);
}

void NetSession::receiveWelcome(Link& link, WireReader& body) {
  if (welcomed_) throw WireError("a second welcome");
  std::string name;
  std::uint32_t version = 0;
  ConnectionId id = kNoConnection;
  try {
    name = body.readString();
    version = body.readPacked();
    id = body.readInt();
    body.expectEnd();
  } catch (const WireError&) {
    // An empty name fails the first test below, so an unreadable welcome and a wrong name end in
    // the same refusal.
    name.clear();
  }
  std::string reason;
  if (name != kProtocolName)
    reason = "not a Castle Battle peer";
  else if (version != kProtocolVersion)
    reason = "protocol version " + std::to_string(version) + " does not match this client's version " +
             std::to_string(kProtocolVersion) + "; both players need the same version of the game";
  else if (id <= kHostConnection)
    reason = "it gave this client the connection id " + std::to_string(id);
  if (!reason.empty()) {
    status_ = "refused the host: " + reason;
    // refuse marks the link closing, which makes leaveHost wait for the refusal to arrive before
    // it cuts the connection.
    refuse(link, reason);
    return leaveHost(link);
  }
  welcomed_ = true;
  link.greeted = true;
  // Must be known before the first spawn frame is read: receiveSpawn compares the owner in the
  // frame with it.
  myConnection_ = id;
  status_ = "connected to " + link.address;
  spdlog::info("net: joined {} as connection {}", link.address, id);
}

void NetSession::receiveMessage(MessageKind kind, WireReader& body, ConnectionId from) {
  const std::int32_t id = body.readInt();
  const NetId target = body.readNetId();
  const MessageHandler* h = MessageTable::instance().find(kind, id);
  if (!h) throw WireError("unknown " + std::string(kindName(std::int16_t(kind))) + " id " + std::to_string(id));
  NetEntity* e = entityOf(target);
  if (!e) throw WireError(h->name + " for network id " + std::to_string(target) + ", which no object here has");
  // Only commands are checked, against the host's own record of the owner. An RPC comes from the
  // host, or from its local queue, and may target any object.
  if (kind == MessageKind::Command && e->owner_ != from)
    throw WireError(h->name + ": connection " + std::to_string(from) + " has no authority over object " +
                    std::to_string(target) + " ('" + e->object().name + "')");
  // A message names only the object, so the handler finds the component of its recorded class
  // there. The null check below is needed because `receive` expects a component of that class.
  Component* c = h->findOn(e->object());
  if (!c) throw WireError(h->name + ": object " + std::to_string(target) + " ('" + e->object().name + "') has no " + h->className);
  h->receive(*c, body);
}

void NetSession::deliverLocalRpcs() {
  // Bodies may send more RPCs; those wait for the next frame.
  std::deque<std::vector<std::uint8_t>> due;
  // Swapping empties the member queue before any body runs, so RPCs sent by the bodies go into the
  // new queue and this loop's list does not change.
  due.swap(localRpcs_);
  for (const auto& bytes : due) {
    // A body may stop the session; the remaining calls are then discarded.
    if (role_ != Role::Host) return;
    try {
      FrameHeader h = readFrame(bytes);
      receiveMessage(MessageKind::Rpc, h.body, kHostConnection);
    } catch (const WireError& e) {
      drop("the host's own client", "client RPC", e.what());
    }
  }
}

void NetSession::receiveSpawn(WireReader& body) {
  // The fields are read in the order spawnFrame writes them, and checked before any object is
  // created.
  const NetId id = body.readNetId();
  const std::uint32_t assetId = body.readPacked();
  const glm::vec3 position = body.readVec3();
  const glm::quat rotation = body.readQuat();
  const ConnectionId owner = body.readInt();
  const bool player = body.readBool();
  const std::uint32_t partCount = body.readPacked();
  if (id == 0) throw WireError("spawn of network id 0");
  if (entities_.count(id)) throw WireError("spawn of network id " + std::to_string(id) + ", which exists already");
  // The asset id arrives unsigned while the table is keyed by int, so values above 0x7fffffff
  // would turn negative in the cast and are refused whatever the lookup finds.
  auto t = templates_.find(int(assetId));
  if (assetId > 0x7fffffffu || t == templates_.end())
    throw WireError("spawn of asset id " + std::to_string(assetId) + ", which is not registered here (is the content the same version?)");
  SceneObject* o = nullptr;
  try {
    o = engine_.scene().createFrom(t->second, position, rotation);
  } catch (const SceneError& e) {
    throw WireError(std::string("spawn: ") + e.what());
  }
  NetEntity* e = o->get<NetEntity>();
  const auto parts = e ? e->parts() : std::vector<NetComponent*>{};
  try {
    if (!e) throw WireError("spawn: template " + t->second.path() + " has no NetEntity");
    // States are matched to components purely by position, so a different count means the two
    // machines do not have the same template and no state can be assigned.
    if (parts.size() != partCount)
      throw WireError("spawn of " + t->second.path() + " with " + std::to_string(partCount) +
                      " networked components; it has " + std::to_string(parts.size()) + " here");
    for (NetComponent* part : parts) {
      // Each part gets a reader limited to its own byte count, and expectEnd then catches a hook
      // that reads less than the host wrote.
      WireReader state = body.readPart(body.readPacked());
      part->readState(state, true);
      state.expectEnd();
    }
    body.expectEnd();
  } catch (const WireError&) {
    // The object exists already but has no network id yet, so destroying it here does not touch
    // entities_.
    engine_.scene().destroy(o);
    throw;
  }
  // The identity is filled in only after all states were read, so netId() is still 0 inside the
  // initial readState. Work that needs the identity belongs in onOwnPlayerReady, called at the
  // end, or later.
  e->netId_ = id;
  e->onServer_ = false;
  e->onClient_ = true;
  e->owner_ = owner;
  e->ownedHere_ = owner == myConnection_;
  e->player_ = player;
  e->ownPlayer_ = player && e->ownedHere_;
  entities_[id] = e;
  if (e->ownPlayer_)
    for (NetComponent* part : parts) part->onOwnPlayerReady();
}

void NetSession::receiveDestroy(WireReader& body) {
  const NetId id = body.readNetId();
  body.expectEnd();
  NetEntity* e = entityOf(id);
  if (!e) throw WireError("destroy of network id " + std::to_string(id) + ", which no object here has");
  // Unregistered before it is destroyed, so that the entityGone call from onDestroy finds id 0 and
  // returns.
  entities_.erase(id);
  e->netId_ = 0;
  engine_.scene().destroy(&e->object());
}

void NetSession::receiveAuthority(WireReader& body) {
  const NetId id = body.readNetId();
  const bool owned = body.readBool();
  body.expectEnd();
  NetEntity* e = entityOf(id);
  if (!e) throw WireError("authority over network id " + std::to_string(id) + ", which no object here has");
  e->ownedHere_ = owned;
  // The message says only whether this client has authority, so any other owner is recorded as
  // kNoConnection.
  e->owner_ = owned ? myConnection_ : kNoConnection;
}

// State update: network id, the count of parts that changed, then for each its index among the
// object's networked components, a byte count and what its serialisation hook wrote.
void NetSession::receiveStateUpdate(WireReader& body) {
  const NetId id = body.readNetId();
  NetEntity* e = entityOf(id);
  if (!e) throw WireError("state update for network id " + std::to_string(id) + ", which no object here has");
  const auto parts = e->parts();
  // If only the third of three parts changed, the frame holds count 1, index 2, a length and the
  // bytes. Count and index are both checked against the local list before they are used.
  const std::uint32_t count = body.readPacked();
  if (count > parts.size()) throw WireError("state update with " + std::to_string(count) + " parts; the object has " + std::to_string(parts.size()));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t index = body.readPacked();
    if (index >= parts.size()) throw WireError("state update for part " + std::to_string(index) + " of " + std::to_string(parts.size()));
    WireReader state = body.readPart(body.readPacked());
    parts[index]->readState(state, false);
    state.expectEnd();
  }
  body.expectEnd();
}

// ---------------------------------------------------------------------------------------------
// End of frame

void NetSession::frameEnded() {
  if (role_ == Role::Off || !enet_) return;
  if (role_ == Role::Host && engine_.clock().realTime >= nextSync_) {
    // The next time is counted from now and not from the missed moment, so a long frame leads to
    // one update and not a burst to catch up.
    nextSync_ = engine_.clock().realTime + kSyncInterval;
    sendUpdates();
  }
  // Sends what was queued during the frame now; otherwise it would wait until ENet is serviced in
  // the next poll.
  enet_host_flush(enet_);
}

void NetSession::sendUpdates() {
  // With no remote player the dirty bits are cleared without writing anything. Nothing is lost,
  // since a player who joins later gets the full state of each part in its spawn frame.
  const bool anyone = remotePlayers() > 0;
  for (const Ref<NetEntity>& e : spawnOrder_) {
    if (!e || !e->netId_) continue;
    const auto parts = e->parts();
    WireWriter frame = beginFrame(MessageKind::StateUpdate);
    frame.writeNetId(e->netId_);
    // The count comes before the entries in the frame but is known only after the loop, so the
    // entries are gathered separately and appended at the end.
    WireWriter entries;
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      NetComponent* part = parts[i];
      if (part->dirtyMask() == 0) continue;
      WireWriter state;
      const bool wrote = anyone && part->writeState(state, false);
      // Cleared after writeState, which may need the mask to choose what to write.
      part->clearDirty();
      if (!wrote) continue;
      entries.writePacked(std::uint32_t(i));
      entries.writePacked(std::uint32_t(state.size()));
      entries.writeBytes(state.bytes());
      ++count;
    }
    if (count == 0) continue;
    frame.writePacked(count);
    frame.writeBytes(entries.bytes());
    sendToClients(frame);
  }
}

NetSession::Link* NetSession::hostLink() const {
  // A client has just one link, made in join, so the front one is the host; after that link is
  // removed this gives nullptr.
  return (role_ == Role::Client && !links_.empty()) ? links_.front().get() : nullptr;
}

// ENet's own totals, which include its protocol data and repeated packets, unlike counters_. They
// belong to the current ENet host, so they start again with each game and read 0 when none is
// running.
std::uint64_t NetSession::udpBytesSent() const { return enet_ ? enet_->totalSentData : 0; }
std::uint64_t NetSession::udpBytesReceived() const { return enet_ ? enet_->totalReceivedData : 0; }

}  // namespace cb
