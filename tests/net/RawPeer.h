#pragma once
// A bare ENet peer that speaks whatever a test gives it (a hostile or broken client, or a
// host that is not one), with the frames a test builds for it.

#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Protocol.h"

namespace cb::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes frameBytes(WireWriter w) {
  finishFrame(w);
  return w.bytes();
}

inline Bytes hello(std::string_view name, std::uint32_t version) {
  WireWriter w = beginFrame(MessageKind::Hello);
  w.writeString(name);
  w.writePacked(version);
  return frameBytes(std::move(w));
}

/// A bare ENet peer that speaks whatever the test gives it.
struct RawPeer {
  ENetHost* enet = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false, disconnected = false;
  std::vector<Bytes> received;

  /// A client of `port`, or with `listen` a host that listens on an ephemeral port.
  explicit RawPeer(std::uint16_t port, bool listen = false) {
    enet_initialize();
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    if (listen) {
      enet = enet_host_create(&a, 2, 1, 0, 0);
    } else {
      enet = enet_host_create(nullptr, 1, 1, 0, 0);
      peer = enet_host_connect(enet, &a, 1, 0);
    }
  }
  ~RawPeer() {
    if (peer) enet_peer_reset(peer);
    enet_host_destroy(enet);
  }
  std::uint16_t port() const { return enet->address.port; }
  void service() {
    ENetEvent ev;
    while (enet_host_service(enet, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        connected = true;
        peer = ev.peer;
      }
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        received.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
      }
    }
  }
  void send(const Bytes& b, bool flush = true) {
    enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    if (flush) enet_host_flush(enet);
  }
  /// The reason of the last refusal received, or "".
  std::string refusal() const {
    for (const Bytes& b : received) {
      FrameHeader h = readFrame(b);
      if (h.kind == std::int16_t(MessageKind::Refusal)) return h.body.readString();
    }
    return "";
  }
};

}  // namespace cb::test
