#pragma once
// Something an interface element draws (an image, a text). Graphics are what
// the pointer hits: a graphic that is a raycast target takes the pointer inside
// its rectangle, and the event system hands the events to the handlers on its
// object or the nearest object above it that has one.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace cb {

class Canvas;

class Visual : public Component {
 public:
  glm::vec4 color{1.f};       ///< RGBA, 0..1.
  bool takesPointer = true;  ///< Takes the pointer (whatever its colour's alpha).

  /// The rectangle it covers, screen pixels; empty when it is not on a canvas.
  Rect screenRect() const;
};

}  // namespace cb
