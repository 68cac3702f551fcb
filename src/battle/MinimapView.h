#pragma once
// MinimapView: the battlefield seen from above inside the minimap's own
// rectangle (the interface element it sits on): a marker for every living unit
// in its side's colour and a larger one for every standing castle. The map is
// turned so that the player's half lies at the bottom, as in the battle view.
//
// It only reads the field: positions of the objects tagged as units and
// castles, each interface pass while the minimap is shown.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace cb {

class MinimapView : public Component {
 public:
  glm::vec2 worldMin{-100.f, -100.f};  ///< x, z of the field's corner at the map's bottom left.
  glm::vec2 worldMax{100.f, 100.f};    ///< x, z of the corner at its top right; both from the battle ground when it has a collider.
  glm::vec4 playerColor{0.35f, 0.6f, 1.f, 1.f};
  glm::vec4 enemyColor{1.f, 0.3f, 0.25f, 1.f};
  float unitMarker = 4.f;    ///< Side of a unit's marker, pixels. [Limit: >= 1]
  float castleMarker = 10.f; ///< Side of a castle's marker, pixels. [Limit: >= 1]

  void onFirstFrame() override;
  void onGuiPass() override;

  /// Where a world point shows inside `map` (GUI pixels, top-left origin); points off the field
  /// are held at its edge.
  glm::vec2 mapPoint(const Rect& map, glm::vec3 world) const;
};

}  // namespace cb
