/*
 * Walks byte strings as UTF-8 and converts numbers to and from text independently of the locale.
 * Validation and display share one decoder that measures the sequence at an index: validation
 * stops at the first zero length, while display escapes that byte and goes on. No state is kept
 * between calls.
 */
#include "platform/store/ProfileText.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace cb {

namespace {

// Length of the well-formed UTF-8 sequence starting at bytes[i], or 0 if there is none.
size_t utf8SequenceLength(std::string_view bytes, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  std::uint32_t codePoint = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so excluding them here spares two-byte
  // sequences the later overlong check.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // Must precede the loop, which would otherwise read past the end of a truncated sequence.
  if (i + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, so it is rejected as overlong.
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (overlong || surrogate || codePoint > 0x10FFFF) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string displayBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const size_t length = utf8SequenceLength(bytes, i);
    const bool control = c < 0x20 || c == 0x7F || c == '\\';
    if (length == 0 || control) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      // Advances one byte only, so valid text after a broken lead survives: E2 82 41 becomes
      // \xE2\x82A.
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string formatFloat(float value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

std::optional<int> parseIntText(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing characters: "12x" parses 12 but stops at 'x'.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> parseFloatText(std::string_view text) {
  float value = 0.f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1e50" exceeds float range, so ec is set and the result is nullopt, not infinity.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace cb
