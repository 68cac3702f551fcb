#pragma once
// A static obstacle carved out of the navigation mesh: a box in the object's
// local space (so it turns and scales with the transform). Agents keep their
// radius away from it. The mesh is rebuilt when an obstacle is enabled,
// disabled or destroyed; moving an enabled one takes a Navigation::build().

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class NavMeshObstacle : public Component {
 public:
  glm::vec3 center{0.f};  ///< Box centre in the object's local space.
  glm::vec3 size{1.f};    ///< Full extents in local space, before the object's scale. [Limit: >= 0 each]

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Navigation;
  int listIndex_ = -1;
};

}  // namespace cb
