#pragma once
// The geometry of drawing the interface, apart from the drawing itself:
// where an element's rectangle lands in the draw list's top-down pixels, the
// part of a Filled image its fill amount shows, and where aligned text goes.

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Geometry.h"
#include "platform/ui/UiEnums.h"

namespace cb {

/// A rectangle in draw-list pixels: origin at the top left, y down.
struct DrawRect {
  glm::vec2 min{0.f}, max{0.f};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

/// A screen rectangle (origin bottom left, y up) in draw-list pixels.
DrawRect toDrawRect(const Rect& screen, float screenHeight);
/// The overlap of two draw rectangles (empty when they do not meet).
DrawRect intersect(const DrawRect& a, const DrawRect& b);

/// The part of a Horizontal or Vertical Filled image that shows, in draw-list
/// pixels. `origin` 0 fills from the left (bottom), 1 from the right (top).
/// The amount is clamped to 0..1; a value that is not a number shows nothing.
DrawRect linearFill(const DrawRect& r, FillMethod method, int origin, float amount);

/// The outline of a radial fill as a fan around its first point, in draw-list
/// pixels: Radial360 turns about the centre starting from the edge `origin`
/// names (0 bottom, 1 right, 2 top, 3 left), Radial180 about the middle of
/// that edge, Radial90 about the corner (0 bottom-left, 1 top-left, 2
/// top-right, 3 bottom-right). Empty for an amount of 0 (or not a number).
std::vector<glm::vec2> radialFill(const DrawRect& r, FillMethod method, int origin, bool clockwise, float amount);

/// Area of a simple polygon (shoelace), for checks.
float polygonArea(const std::vector<glm::vec2>& points);

/// The top-left corner of a block of text `size` aligned in `box`.
glm::vec2 alignBlock(const DrawRect& box, glm::vec2 size, TextAnchor anchor);
/// 0 left, 0.5 centre, 1 right.
float horizontalAlignment(TextAnchor anchor);

}  // namespace cb
