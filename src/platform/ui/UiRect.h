#pragma once
// The layout of an interface element: a rectangle placed relative to its
// parent's rectangle, in the units of its canvas (Canvas.h), which scale to the
// screen.
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent's rectangle
//   sizeOffset             the element's size minus the anchor box's size, canvas units
//                         (with both anchors equal it is simply the size)
//   pivot                 the point of the element that offset places, as
//                         fractions of its size ((0.5, 0.5) is the centre)
//   offset      where the pivot sits, canvas units, measured from the point
//                         of the anchor box at the pivot's fractions
// The object's Transform scale (x and y) scales the element and its children
// about its pivot; the Transform's position and rotation play no part in layout.
// A child object without a UiRect takes its parent's rectangle.
//
// Rectangles come in canvas units or screen pixels, origin at the bottom left.
// On an overlay canvas screen pixels are also the interface's world space, so
// "world corners" and "position" are screen pixels with z = 0.

#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace cb {

class UiRect;
class Canvas;

/// Where an element sits, as the layout computes it.
struct UiFrame {
  glm::vec2 origin{0.f};      ///< The element's pivot, canvas units from the canvas's bottom-left corner.
  glm::vec2 scale{1.f};       ///< Canvas units per unit of the element's own.
  glm::vec2 size{0.f};        ///< In the element's own units.
  glm::vec2 pivot{0.5f};
  float pixelsPerUnit = 1.f;  ///< Screen pixels per canvas unit.

  /// Relative to the pivot, in the element's own units.
  Rect localRect() const;
  Rect canvasRect() const;
  Rect screenRect() const;
  /// A point of the element's own space (relative to its pivot) in screen pixels.
  glm::vec2 toScreen(glm::vec2 local) const;
  glm::vec2 fromScreen(glm::vec2 screen) const;

  /// The frame of a child placed by `rt`, with the child's transform scale.
  UiFrame child(const UiRect& rt, glm::vec2 localScale) const;
  /// The frame of any object under a canvas; nullopt when there is no canvas above it.
  static std::optional<UiFrame> of(const SceneObject& object);
};

/// The screen rectangle of an object under a canvas; nullopt when it is not under one.
std::optional<Rect> screenRectOf(const SceneObject& object);

class UiRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};        ///< [Limit: 0..1 each]
  glm::vec2 anchorMax{0.5f};        ///< [Limit: 0..1 each]
  glm::vec2 pivot{0.5f};
  glm::vec2 offset{0.f};  ///< Canvas units.
  glm::vec2 sizeOffset{100.f};       ///< Canvas units.

  /// Size in the element's own canvas units.
  glm::vec2 size() const;
  /// Relative to the pivot, in the element's own units (x, y = -pivot × size).
  Rect rect() const;
  /// On its canvas, canvas units (scales applied).
  Rect canvasRect() const;
  /// On the screen, pixels.
  Rect screenRect() const;
  /// Bottom-left, top-left, top-right, bottom-right, screen pixels.
  std::array<glm::vec3, 4> worldCorners() const;
  /// The pivot, screen pixels.
  glm::vec3 position() const;
  /// Moves the element so that its pivot lands on a screen point (z is ignored).
  void setPosition(const glm::vec3& screen);
  /// The canvas at the root of the element's hierarchy, or nullptr.
  Canvas* rootCanvas() const;

  UiFrame frame() const;
};

}  // namespace cb
