#pragma once
// A text label.

#include <string>
#include <string_view>

#include "platform/ui/Visual.h"
#include "platform/ui/UiEnums.h"

namespace cb {

class Text : public Visual {
 public:
  Text() { color = {0.196f, 0.196f, 0.196f, 1.f}; }

  std::string text;  ///< UTF-8.
  std::string font;  ///< Font name; empty: the game's default font.
  int fontSize = 14;  ///< Canvas units. [Limit: >= 1]
  TextAnchor alignment = TextAnchor::UpperLeft;

  /// Characters the interface font must hold from now on, whether or not a text shows them yet
  /// (a table of translations, say), so that switching texts never meets a missing glyph.
  static void reserveGlyphs(std::string_view utf8);
  /// Every reserved text, one after another.
  static const std::string& reservedGlyphs();
  /// Grows with every reserveGlyphs call, so a renderer can tell that there is more.
  static unsigned reservedGeneration();
};

}  // namespace cb
