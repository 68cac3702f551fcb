/*
 * Enters an enabled obstacle in Navigation's list and takes it out when disabled; both mark an
 * already built mesh as stale, so it is rebuilt at its next use.
 */
#include "platform/nav/NavMeshObstacle.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/nav/Navigation.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(NavMeshObstacle, t) {
  t.field("center", &NavMeshObstacle::center);
  t.field("size", &NavMeshObstacle::size);
}

void NavMeshObstacle::onEnable() {
  if (glm::any(glm::lessThan(size, glm::vec3(0.f)))) {
    spdlog::error("NavMeshObstacle on '{}': size ({}, {}, {}) has a negative extent; using its absolute value",
                  object().path(), size.x, size.y, size.z);
    // The corners lie half a size to either side, so -2 and 2 span the same box.
    size = glm::abs(size);
  }
  object().scene().engine().system<Navigation>().addObstacle(*this);
}

void NavMeshObstacle::onDisable() {
  if (auto* nav = object().scene().engine().findSystem<Navigation>()) nav->removeObstacle(*this);
}

}  // namespace cb
