/*
 * Breaks a text into lines and sizes the resulting block with ImGui fonts. layoutText cuts at
 * explicit newlines and then wraps each piece, and blockSize reduces the lines to one width and
 * height. TextMeasure runs both on a font atlas it owns, rebuilt when its set of characters has
 * changed.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <filesystem>

#include <imgui.h>

namespace cb {

bool addGameFonts(ImFontAtlas& atlas, const std::string& path, const ImWchar* ranges, ImFont*& small, ImFont*& large) {
  small = large = nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = false;
  small = atlas.AddFontFromFileTTF(path.c_str(), kSmallFontPx, &config, ranges);
  if (small) large = atlas.AddFontFromFileTTF(path.c_str(), kLargeFontPx, &config, ranges);
  if (small && large) return true;
  // Clear empties the whole atlas, not just the font added here, so the caller must pass one that
  // holds nothing else.
  atlas.Clear();
  small = large = nullptr;
  return false;
}

// The lines point into `text`, which must outlive them unmodified.
std::vector<TextLine> layoutText(ImFont& font, float px, const std::string& text, float boxWidth, bool wrap) {
  std::vector<TextLine> lines;
  if (text.empty()) return lines;
  const float scale = px / font.FontSize;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p <= end) {
    const char* nl = std::find(p, end, '\n');
    const char* s = p;
    do {
      const char* stop = nl;
      // A box no wider than one text height is not wrapped: at 20 px, a 15 px box leaves each
      // piece on one line.
      if (wrap && boxWidth > px) {
        stop = font.CalcWordWrapPositionA(scale, s, nl, boxWidth);
        if (stop == s) {  // not even one character fits: take one anyway
          std::size_t i = std::size_t(s - text.data());
          GlyphSet::decode(text, i);
          stop = std::min(nl, text.data() + i);
        }
      }
      lines.push_back({s, stop, font.CalcTextSizeA(px, 1e9f, 0.f, s, stop).x});
      s = stop;
      while (s < nl && *s == ' ') ++s;
    } while (s < nl);
    if (nl == end) break;
    p = nl + 1;
  }
  return lines;
}

glm::vec2 blockSize(const std::vector<TextLine>& lines, float px) {
  glm::vec2 block{0.f, px * float(lines.size())};
  for (const TextLine& l : lines) block.x = std::max(block.x, l.width);
  return block;
}

TextMeasure::TextMeasure(std::string fontPath) : fontPath_(std::move(fontPath)) {}

TextMeasure::~TextMeasure() { IM_DELETE(atlas_); }

ImFont* TextMeasure::fontFor(float px) {
  if (!atlas_ || glyphs_.changed()) {
    if (!atlas_) atlas_ = IM_NEW(ImFontAtlas)();
    // Frees the old fonts, so both pointers are set again below and none from an earlier call may
    // be kept.
    atlas_->Clear();
    loaded_ = addGameFonts(*atlas_, fontPath_, glyphs_.ranges(), small_, large_);
    if (!loaded_) {
      ImFontConfig config;
      config.SizePixels = 13.f;
      small_ = large_ = atlas_->AddFontDefault(&config);
    }
    atlas_->Build();
    glyphs_.takeChanged();
  }
  // The switch lies at 26.1 px: 26 takes the small font, 27 the large one.
  return useLargeFont(px) ? large_ : small_;
}

glm::vec2 TextMeasure::measure(const std::string& text, float px, float boxWidth) {
  if (text.empty() || px < 1.f) return {0.f, 0.f};
  // Has to come before fontFor, so that new characters are in the atlas when their widths are
  // read.
  glyphs_.add(text);
  ImFont* font = fontFor(px);
  return blockSize(layoutText(*font, px, text, boxWidth, true), px);
}

}  // namespace cb
