#pragma once
// A text label.

#include <string>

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
};

}  // namespace cb
