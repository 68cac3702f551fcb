#pragma once
// The characters the interface font must hold. The atlas is built from the
// texts the game actually shows (plus printable ASCII) rather than from a
// whole script's range: the common-Chinese range misses some characters the
// game uses, and the full one makes a huge atlas. Texts are fed in every
// frame; when a character appears that the atlas lacks, the atlas is rebuilt
// (at most once a frame, before drawing).

#include <cstdint>
#include <set>
#include <string_view>

#include <imgui.h>

namespace cb {

class GlyphSet {
 public:
  GlyphSet();

  /// Adds the characters of a UTF-8 text; true when one of them is new.
  /// Malformed bytes and characters outside the font's 16-bit range are skipped.
  bool add(std::string_view utf8);
  bool contains(char32_t c) const { return glyphs_.count(c) != 0; }
  std::size_t size() const { return glyphs_.size(); }

  /// Characters added since the last takeChanged().
  bool changed() const { return changed_; }
  void takeChanged() { changed_ = false; }

  /// The glyph ranges for ImFontAtlas::AddFont (pairs, zero-terminated), built
  /// with ImFontGlyphRangesBuilder. Valid until the next call.
  const ImWchar* ranges();

  /// The next code point of a UTF-8 text from `i` (advanced past it); U+FFFD for a malformed sequence.
  static char32_t decode(std::string_view s, std::size_t& i);

 private:
  std::set<char32_t> glyphs_;
  ImVector<ImWchar> ranges_;
  bool changed_ = true;
};

}  // namespace cb
