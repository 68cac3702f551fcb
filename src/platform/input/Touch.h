#pragma once
// One finger on the screen, as seen during one frame.

#include <glm/glm.hpp>

namespace cb {

enum class TouchPhase {
  Began,       ///< The finger touched the screen this frame.
  Moved,       ///< It moved since the last frame.
  Stationary,  ///< It stayed where it was since the last frame.
  Ended,       ///< It left the screen this frame (still listed this frame).
  Canceled,    ///< The system took the touch away this frame (still listed this frame).
};

struct Touch {
  int fingerId = 0;               ///< Stable for the life of the touch; reused after it ends.
  glm::vec2 position{0.f};        ///< Screen pixels, origin at the bottom left.
  glm::vec2 deltaPosition{0.f};   ///< Movement since the last frame, pixels.
  float frameTime = 0.f;          ///< Unscaled seconds since the last frame.
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace cb
