#pragma once
// The immediate-mode GUI: boxes and labels drawn by onGuiPass hooks each frame
// (a minimap frame, a drag-selection rectangle).
//
// Coordinates differ from the rest of the interface: a GUI rectangle is in
// screen pixels with the origin at the TOP left and y counting down, so
// {x, y, width, height} covers x..x+width from the left edge and y..y+height
// from the top edge. GUI::toScreen converts to (and back from) the bottom-left
// screen coordinates that pointers use. GUI drawing takes no part in hit
// testing.

#include <string>

#include "platform/core/Geometry.h"
#include "platform/ui/GuiStyle.h"

namespace cb {

struct GUI {
  /// A styled rectangle with an optional text.
  static void box(const Rect& rect, const std::string& text, const GuiStyle& style);
  static void box(const Rect& rect, const std::string& text = "");
  /// A text with the label style's transparent background.
  static void label(const Rect& rect, const std::string& text, const GuiStyle& style);
  static void label(const Rect& rect, const std::string& text);
  /// Flips a rectangle between GUI (top-left) and screen (bottom-left) coordinates.
  static Rect toScreen(const Rect& rect);
};

}  // namespace cb
