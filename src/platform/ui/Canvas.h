#pragma once
// The root of an interface: a surface over the whole screen whose units scale
// with the screen, so that a layout made for the reference resolution
// (1280 × 720) fits any screen.
//
// Scaling with the screen size, one canvas unit is
//   2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
// screen pixels (W, H = the screen's size): 0 follows the width, 1 the height,
// a value between blends them. Otherwise one unit is `scaleFactor` pixels.
// The canvas's own rectangle is the screen, in canvas units; its UiRect,
// if it has one, is ignored.
//
// Canvases draw (and take the pointer) in order of sortingOrder, then of
// creation; within a canvas later siblings and children draw over earlier
// ones. A canvas under another canvas is an ordinary element of that one.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace cb {

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1280.f, 720.f};  ///< Canvas units the layout is made for. [Limit: > 0]
  bool scaleWithScreenSize = true;                ///< false: a constant `scaleFactor` pixels per unit.
  float matchWidthOrHeight = 0.f;                 ///< 0 width, 1 height. [Limit: 0..1]
  float scaleFactor = 1.f;                        ///< Pixels per unit without screen scaling. [Limit: > 0]
  int sortingOrder = 0;                           ///< Higher draws over lower.

  /// Screen pixels per canvas unit, for the current screen size.
  float pixelsPerUnit() const;
  /// The screen's size in canvas units.
  glm::vec2 size() const;
  /// No canvas above it: it is the surface its elements lay out on.
  bool isRootCanvas() const;
  UiFrame rootFrame() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace cb
