// Fuzz target: the network message reader, on any bytes as they would arrive from a peer. The
// frame is checked and read; a command or client RPC then has its id, its sender and arguments
// of every kind read in an order the input itself chooses. Whatever arrives, reading only ever
// ends in a WireError, and never reads past the message.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/Protocol.h"
#include "platform/net/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    cb::FrameHeader frame = cb::readFrame(bytes);
    cb::WireReader& r = frame.body;
    if (frame.kind != 5 && frame.kind != 2) return 0;
    r.readPacked();  // message id
    r.readNetId();   // sender
    // The argument kinds come from the message's own bytes, so every reader meets every shape.
    for (int i = 0; i < 64 && !r.atEnd(); ++i) {
      const std::size_t before = r.remaining();
      switch (r.readPacked() % 9) {
        case 0: r.readInt(); break;
        case 1:
          if (!std::isfinite(r.readFloat())) std::abort();  // the reader refuses non-finite floats
          break;
        case 2: r.readBool(); break;
        case 3: r.readString(); break;
        case 4: r.readVec3(); break;
        case 5: r.readColour(); break;
        case 6: r.readQuat(); break;
        case 7: r.readNetId(); break;
        default: r.readPart(r.remaining() / 2); break;
      }
      if (r.remaining() > before) std::abort();
    }
    r.expectEnd();
  } catch (const cb::WireError&) {
  }
  return 0;
}
