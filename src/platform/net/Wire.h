#pragma once
// The wire encodings of the networking layer: what every message is made of.
//
//   16-bit integer   2 bytes, little endian (the frame's length and kind)
//   packed integer   an unsigned 32-bit value in 1 to 5 bytes, 7 bits a byte, low bits first,
//                    the top bit of a byte set when another byte follows
//   int              its 32-bit pattern as a packed integer (-1 travels as 4294967295)
//   float            4 bytes, IEEE 754 single, little endian; never NaN or infinite
//   bool             1 byte, 0 or 1
//   string           its byte count as a packed integer, then the UTF-8 bytes [Limit: kMaxStringBytes]
//   3-vector         x, y, z floats          colour  r, g, b, a floats
//   quaternion       x, y, z, w floats       network id  a packed integer (0: none)
//
// The reader checks every read against the bytes it holds and throws WireError naming what it
// was reading and at which byte; the caller drops the message and logs the error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

/// A network id: names one networked object on both machines. 0 is none.
using NetId = std::uint32_t;

/// The longest string a message may carry, in bytes. Tags, unit types and animation names are
/// a few dozen bytes; anything near this is a broken or hostile peer.
inline constexpr std::size_t kMaxStringBytes = 512;

/// A message that cannot be read: truncated, oversized or malformed.
struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WireWriter {
 public:
  void writeInt16(std::int16_t v);
  void writePacked(std::uint32_t v);
  void writeInt(std::int32_t v) { writePacked(static_cast<std::uint32_t>(v)); }
  /// Throws WireError for NaN or infinity: the reader would refuse it.
  void writeFloat(float v);
  void writeBool(bool v) { bytes_.push_back(v ? 1 : 0); }
  /// Throws WireError for a string over kMaxStringBytes.
  void writeString(std::string_view s);
  void writeVec3(const glm::vec3& v);
  void writeColour(const glm::vec4& c);
  void writeQuat(const glm::quat& q);
  void writeNetId(NetId id) { writePacked(id); }
  void writeBytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  /// Overwrites a 16-bit integer written earlier (the frame's length).
  void patchInt16(std::size_t at, std::int16_t v);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class WireReader {
 public:
  WireReader() = default;
  explicit WireReader(std::span<const std::uint8_t> bytes, std::size_t base = 0) : bytes_(bytes), base_(base) {}

  std::int16_t readInt16();
  std::uint32_t readPacked();
  std::int32_t readInt() { return static_cast<std::int32_t>(readPacked()); }
  float readFloat();
  bool readBool();
  std::string readString();
  glm::vec3 readVec3();
  glm::vec4 readColour();
  glm::quat readQuat();
  NetId readNetId() { return readPacked(); }
  /// The next `n` bytes as a reader of their own (a component's part of a message).
  WireReader readPart(std::size_t n);

  /// Throws WireError when bytes are left over: a message longer than its content.
  void expectEnd() const;
  bool atEnd() const { return pos_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  /// Position in the whole message, for error texts.
  std::size_t position() const { return base_ + pos_; }

 private:
  void need(std::size_t n, const char* what) const;
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;  // where these bytes start in the message
};

}  // namespace cb
