#pragma once
// How the interface lays a text out in its box, shared by drawing and by the
// interface dump: the game's two font sizes, explicit line breaks, then
// wrapping at the box's width. A text that is not drawn with a GL context
// (a headless run) is measured with a font atlas of its own (TextMeasure).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/GlyphSet.h"

struct ImFont;
struct ImFontAtlas;

namespace cb {

struct TextLine {
  const char* begin;
  const char* end;
  float width;  ///< Pixels.
};

/// The pixel sizes the atlas holds; texts scale from the nearer one.
constexpr float kSmallFontPx = 18.f;
constexpr float kLargeFontPx = 40.f;

/// Adds the game's font at both sizes; false (and nothing added) when the file cannot be loaded.
bool addGameFonts(ImFontAtlas& atlas, const std::string& path, const ImWchar* ranges, ImFont*& small, ImFont*& large);

/// The lines of `text` at `px` pixels, wrapped at `boxWidth` when `wrap` is set.
std::vector<TextLine> layoutText(ImFont& font, float px, const std::string& text, float boxWidth, bool wrap);

/// The size of a laid-out block: its widest line by one line height per line.
glm::vec2 blockSize(const std::vector<TextLine>& lines, float px);

/// Measures texts as the interface draws them, without a window.
class TextMeasure {
 public:
  explicit TextMeasure(std::string fontPath);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  /// The laid-out block of `text` at `px` in a box `boxWidth` wide (wrapped); {0, 0} for an empty text.
  glm::vec2 measure(const std::string& text, float px, float boxWidth);
  /// The game's font was found (false: ImGui's built-in font measures).
  bool fontLoaded() const { return loaded_; }

 private:
  ImFont* fontFor(float px);

  std::string fontPath_;
  ImFontAtlas* atlas_ = nullptr;
  ImFont* small_ = nullptr;
  ImFont* large_ = nullptr;
  GlyphSet glyphs_;
  bool loaded_ = false;
};

/// The atlas font that draws `px` (the nearer of the two sizes).
inline bool useLargeFont(float px) { return px > (kSmallFontPx + kLargeFontPx) * 0.45f; }

}  // namespace cb
