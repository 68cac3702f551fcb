/*
 * Builds and checks the frames that carry messages. A sender starts a frame with a placeholder
 * length, appends its fields and finishes the frame last, because the stored length comes from the
 * final size. A receiver gets back the kind and a reader over the rest, or a WireError.
 */
#include "platform/net/Protocol.h"

#include <string>

namespace cb {

const char* kindName(std::int16_t kind) {
  switch (MessageKind(kind)) {
    case MessageKind::Hello: return "hello";
    case MessageKind::Rpc: return "client RPC";
    case MessageKind::Welcome: return "welcome";
    case MessageKind::Refusal: return "refusal";
    case MessageKind::Command: return "command";
    case MessageKind::Spawn: return "spawn";
    case MessageKind::Destroy: return "destroy";
    case MessageKind::Authority: return "authority";
    case MessageKind::StateUpdate: return "state update";
  }
  return "unknown";
}

// Compares the text, so a kind added to the enum without a case in kindName counts as unknown.
bool isKnownKind(std::int16_t kind) { return std::string_view(kindName(kind)) != "unknown"; }

WireWriter beginFrame(MessageKind kind) {
  WireWriter w;
  w.writeInt16(0);
  w.writeInt16(static_cast<std::int16_t>(kind));
  return w;
}

WireWriter beginMessage(MessageKind kind, std::int32_t messageId, NetId sender) {
  WireWriter w = beginFrame(kind);
  w.writeInt(messageId);
  w.writeNetId(sender);
  return w;
}

void finishFrame(WireWriter& frame) {
  if (frame.size() > kMaxMessageBytes)
    throw WireError("a message of " + std::to_string(frame.size()) + " bytes is over the limit of " +
                    std::to_string(kMaxMessageBytes));
  // The length leaves out its own two bytes: a 10-byte frame stores 8.
  frame.patchInt16(0, static_cast<std::int16_t>(frame.size() - 2));
}

FrameHeader readFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxMessageBytes)
    throw WireError("oversized: " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                    std::to_string(kMaxMessageBytes));
  WireReader r(bytes);
  const std::int16_t length = r.readInt16();
  // readInt16 has already thrown for fewer than two bytes, so the subtraction cannot wrap around.
  if (length < 0 || std::size_t(length) != bytes.size() - 2)
    throw WireError("the length field says " + std::to_string(length) + " bytes, but " +
                    std::to_string(bytes.size() - 2) + " follow it");
  FrameHeader h;
  h.kind = r.readInt16();
  h.body = r.readPart(r.remaining());
  return h;
}

}  // namespace cb
