/*
 * Answers a component's questions about its network identity and passes its outgoing messages to
 * the session. The identity queries look up the NetEntity afresh through the object and its
 * parents, so a component on a child object shares its parent's identity. Without an identity they
 * yield 0 or false. The two send methods need a session; without one they log an error and the
 * frame goes nowhere.
 */
#include "platform/net/NetComponent.h"

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetSession.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(NetEntity, t) { t.field("assetId", &NetEntity::assetId).atLeast(0); }

NetEntity* NetComponent::entity() const { return object().getInParent<NetEntity>(); }

NetId NetComponent::netId() const {
  NetEntity* e = entity();
  return e ? e->netId() : 0;
}

NetSession* NetComponent::session() const { return object().scene().engine().findSystem<NetSession>(); }

bool NetComponent::serverRunning() const {
  NetSession* s = session();
  return s && s->serverRunning();
}

bool NetComponent::clientRunning() const {
  NetSession* s = session();
  return s && s->clientRunning();
}

bool NetComponent::onServer() const {
  NetEntity* e = entity();
  return e && e->onServer();
}

bool NetComponent::ownedHere() const {
  NetEntity* e = entity();
  return e && e->ownedHere();
}

bool NetComponent::isOwnPlayer() const {
  NetEntity* e = entity();
  return e && e->isOwnPlayer();
}

void NetComponent::sendCommand(WireWriter& frame, std::string_view name) {
  if (NetSession* s = session())
    s->sendCommand(*this, frame, name);
  else
    spdlog::error("net: command {} not sent: no network session", name);
}

void NetComponent::sendRpc(WireWriter& frame, std::string_view name) {
  if (NetSession* s = session())
    s->sendRpc(*this, frame, name);
  else
    spdlog::error("net: client RPC {} not sent: no network session", name);
}

SceneObject* NetComponent::objectOf(NetId id) const {
  NetSession* s = session();
  return s ? s->objectOf(id) : nullptr;
}

// Looks on the object itself and not on its parents, unlike entity(). Null, destroyed and
// identity-less objects give 0, which objectOf turns back into nullptr on the receiving side.
NetId NetComponent::idOf(const SceneObject* object) {
  if (!object || object->destroyed()) return 0;
  NetEntity* e = object->get<NetEntity>();
  return e ? e->netId() : 0;
}

}  // namespace cb
