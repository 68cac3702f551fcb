/*
 * Turns values into bytes and back, low byte first and without type tags, so a reader must ask for
 * fields in exactly the order they were written. The writer appends to a growing buffer; the
 * reader moves a cursor over received bytes and checks how many are left before it takes them.
 * Values that break a limit raise WireError on either side.
 */
#include "platform/net/Wire.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace cb {

namespace {

std::string at(std::size_t pos) { return " at byte " + std::to_string(pos); }

}  // namespace

void WireWriter::writeInt16(std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  bytes_.push_back(std::uint8_t(u & 0xff));
  bytes_.push_back(std::uint8_t(u >> 8));
}

// Overwrites two bytes that are already written, so the size stays the same; at() throws
// std::out_of_range if they do not exist.
void WireWriter::patchInt16(std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  bytes_.at(at) = std::uint8_t(u & 0xff);
  bytes_.at(at + 1) = std::uint8_t(u >> 8);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02,
// and a value below 128 takes one byte.
void WireWriter::writePacked(std::uint32_t v) {
  while (v >= 0x80) {
    bytes_.push_back(std::uint8_t(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(std::uint8_t(v));
}

void WireWriter::writeFloat(float v) {
  if (!std::isfinite(v)) throw WireError("a float that is not finite (" + std::to_string(v) + ") cannot be sent");
  const auto u = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(u >> (8 * i)));
}

void WireWriter::writeString(std::string_view s) {
  if (s.size() > kMaxStringBytes)
    throw WireError("a string of " + std::to_string(s.size()) + " bytes is over the limit of " +
                    std::to_string(kMaxStringBytes));
  // An empty string is just the length byte 0.
  writePacked(std::uint32_t(s.size()));
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void WireWriter::writeVec3(const glm::vec3& v) {
  writeFloat(v.x);
  writeFloat(v.y);
  writeFloat(v.z);
}

void WireWriter::writeColour(const glm::vec4& c) {
  writeFloat(c.r);
  writeFloat(c.g);
  writeFloat(c.b);
  writeFloat(c.a);
}

void WireWriter::writeQuat(const glm::quat& q) {
  writeFloat(q.x);
  writeFloat(q.y);
  writeFloat(q.z);
  writeFloat(q.w);
}

// Compares n with what is left instead of adding it to the cursor, so a huge n cannot overflow the
// sum.
void WireReader::need(std::size_t n, const char* what) const {
  if (remaining() < n)
    throw WireError(std::string("truncated: ") + what + at(position()) + " needs " + std::to_string(n) +
                    " bytes, " + std::to_string(remaining()) + " left");
}

std::int16_t WireReader::readInt16() {
  need(2, "a 16-bit integer");
  const std::uint16_t u = std::uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return static_cast<std::int16_t>(u);
}

std::uint32_t WireReader::readPacked() {
  const std::size_t start = position();
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    need(1, "a packed integer");
    const std::uint8_t b = bytes_[pos_++];
    // The fifth byte holds the top 4 bits only.
    if (i == 4 && b > 0x0f) throw WireError("a packed integer" + at(start) + " overflows 32 bits");
    // 0xAC 0x02 gives 44 + (2 << 7) = 300. The fifth byte is shifted by 28, which needs the
    // unsigned 32-bit cast first.
    v |= std::uint32_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) return v;
  }
  throw WireError("a packed integer" + at(start) + " is longer than 5 bytes");
}

float WireReader::readFloat() {
  need(4, "a float");
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(bytes_[pos_ + i]) << (8 * i);
  const float v = std::bit_cast<float>(u);
  // The cursor has not moved yet, so the error names the float's first byte.
  if (!std::isfinite(v)) throw WireError("a float" + at(position()) + " is not finite");
  pos_ += 4;
  return v;
}

bool WireReader::readBool() {
  need(1, "a bool");
  const std::uint8_t b = bytes_[pos_];
  if (b > 1) throw WireError("a bool" + at(position()) + " holds " + std::to_string(b) + ", not 0 or 1");
  ++pos_;
  return b == 1;
}

std::string WireReader::readString() {
  const std::size_t start = position();
  const std::uint32_t n = readPacked();
  if (n > kMaxStringBytes)
    throw WireError("a string" + at(start) + " of " + std::to_string(n) + " bytes is over the limit of " +
                    std::to_string(kMaxStringBytes));
  need(n, "a string's bytes");
  std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
  pos_ += n;
  return s;
}

glm::vec3 WireReader::readVec3() {
  const float x = readFloat(), y = readFloat(), z = readFloat();
  return {x, y, z};
}

glm::vec4 WireReader::readColour() {
  const float r = readFloat(), g = readFloat(), b = readFloat(), a = readFloat();
  return {r, g, b, a};
}

glm::quat WireReader::readQuat() {
  const float x = readFloat(), y = readFloat(), z = readFloat(), w = readFloat();
  // The glm constructor takes w first, while the wire carries it last.
  return glm::quat(w, x, y, z);
}

// The part has its own cursor and ends after n bytes, so reading it cannot run into what follows.
// This reader skips all n bytes at once, however much of the part is read later.
WireReader WireReader::readPart(std::size_t n) {
  need(n, "a component's part");
  WireReader part(bytes_.subspan(pos_, n), position());
  pos_ += n;
  return part;
}

// For use after the last field: surplus bytes become an error instead of passing unnoticed.
void WireReader::expectEnd() const {
  if (!atEnd())
    throw WireError(std::to_string(remaining()) + " bytes left over" + at(position()) + " after the last field");
}

}  // namespace cb
