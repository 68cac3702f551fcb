/*
 * Collects the distinct characters of the texts fed to it and turns them into glyph ranges for
 * ImGui. add() walks a text with decode(), which moves the index forward on every call, so
 * malformed input cannot stall the loop.
 */
#include "platform/render/GlyphSet.h"

namespace cb {

GlyphSet::GlyphSet() {
  for (char32_t c = 0x20; c < 0x7f; ++c) glyphs_.insert(c);
  glyphs_.insert(0xfffd);  // shown for anything the font cannot draw
}

char32_t GlyphSet::decode(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xe0) == 0xc0) {
    extra = 1;
    c = b0 & 0x1f;
  } else if ((b0 & 0xf0) == 0xe0) {
    extra = 2;
    c = b0 & 0x0f;
  } else if ((b0 & 0xf8) == 0xf0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++i;
    return 0xfffd;
  }
  // With a three-byte lead at index 5 of a 7-byte text, 5 + 2 >= 7, so the last byte is missing
  // and the rest is consumed.
  if (i + std::size_t(extra) >= s.size()) {  // cut short
    i = s.size();
    return 0xfffd;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + std::size_t(k));
    if ((b & 0xc0) != 0x80) {
      // Stops on the offending byte so that it is decoded next: E4 41 42 gives U+FFFD, then 'A'
      // and 'B'.
      i += std::size_t(k);
      return 0xfffd;
    }
    c = (c << 6) | (b & 0x3f);
  }
  i += std::size_t(extra) + 1;
  // Overlong forms and surrogates are not characters.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return 0xfffd;
  return c;
}

bool GlyphSet::add(std::string_view utf8) {
  bool added = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = decode(utf8, i);
    if (c < 0x20 || c > 0xffff) continue;  // controls; and ImWchar is 16-bit in this build
    if (glyphs_.insert(c).second) added = true;
  }
  if (added) changed_ = true;
  return added;
}

const ImWchar* GlyphSet::ranges() {
  ImFontGlyphRangesBuilder builder;
  for (char32_t c : glyphs_) builder.AddChar(ImWchar(c));
  // BuildRanges appends, so old ranges must go first.
  ranges_.clear();
  builder.BuildRanges(&ranges_);
  return ranges_.Data;
}

}  // namespace cb
