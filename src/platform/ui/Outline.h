#pragma once
// An outline drawn around a graphic of the same object. The game enables it
// (and sets its colour) to highlight an element.

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class Outline : public Component {
 public:
  glm::vec4 effectColor{0.f, 0.f, 0.f, 0.5f};  ///< RGBA, 0..1.
  glm::vec2 effectDistance{1.f, -1.f};         ///< Canvas units.
  bool useGraphicAlpha = true;                 ///< Multiplies by the graphic's alpha.
};

}  // namespace cb
