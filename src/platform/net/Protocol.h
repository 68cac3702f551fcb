#pragma once
// The frame every message travels in, and the table of message kinds.
//
//   length   16-bit integer: the bytes after this field; written as 0 and completed when sent
//   kind     16-bit integer: MessageKind
//   body     for a command or a client RPC: message id (packed), sender (network id), arguments;
//            for the layer's own kinds: the fields listed beside each kind below
//
// Every message goes on channel 0, reliable and ordered, so a spawn always arrives before the
// first RPC about the new object and a destroy after the last one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/net/Wire.h"

namespace cb {

/// Raised whenever the protocol changes in any way; a peer of another version is refused.
inline constexpr std::uint32_t kProtocolVersion = 1;
/// The first field of a hello: a peer that does not send it is not a Castle Battle peer.
inline constexpr std::string_view kProtocolName = "Castle Battle";

inline constexpr std::uint8_t kChannel = 0;
/// The largest message, in bytes, the length field included. [Limit: fits the 16-bit length]
inline constexpr std::size_t kMaxMessageBytes = 4096;
/// Messages a connection may send in one second; the rest of that second's are dropped. A battle
/// second between the host and its client is a few hundred.
inline constexpr int kMaxMessagesPerSecond = 4000;
/// The one interval at which the host sends changed synchronised variables, in seconds.
inline constexpr float kSyncInterval = 0.1f;

/// Message kinds. Append only: the numbers are on the wire. 2 and 5 are the game's.
enum class MessageKind : std::int16_t {
  Hello = 1,        ///< client to host: protocol name (string), protocol version (packed)
  Rpc = 2,          ///< host to clients: a client RPC
  Welcome = 3,      ///< host to client: protocol name, version, the client's connection id (packed)
  Refusal = 4,      ///< either way, before closing: the reason (string)
  Command = 5,      ///< client to host: a command
  Spawn = 6,        ///< host to client: see NetSession's spawn message
  Destroy = 7,      ///< host to client: network id
  Authority = 8,    ///< host to client: network id, owned by the receiver (bool)
  StateUpdate = 9,  ///< host to client: network id, then per networked component its update
};

/// The kind's name for log lines; "unknown" for a number outside the table.
const char* kindName(std::int16_t kind);
bool isKnownKind(std::int16_t kind);

/// Starts a frame: the length (0 for now) and the kind.
WireWriter beginFrame(MessageKind kind);
/// Starts a command or client RPC frame: length, kind, message id, sender.
WireWriter beginMessage(MessageKind kind, std::int32_t messageId, NetId sender);
/// Completes the length field. Throws WireError when the frame is over kMaxMessageBytes.
void finishFrame(WireWriter& frame);

struct FrameHeader {
  std::int16_t kind = 0;
  WireReader body;  ///< Everything after the kind.
};
/// Checks the length field against the bytes received and reads the kind; throws WireError.
FrameHeader readFrame(std::span<const std::uint8_t> bytes);

}  // namespace cb
