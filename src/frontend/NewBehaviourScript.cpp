/*
 * Logs an object's rectangle corners once, at debug level and to one decimal, and does nothing
 * when the object carries no UiRect.
 */
#include "frontend/NewBehaviourScript.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiRect.h"

namespace cb {

void NewBehaviourScript::onFirstFrame() {
  UiRect* rect = object().get<UiRect>();
  if (!rect) return;
  for (const glm::vec3& c : rect->worldCorners()) spdlog::debug("World Corner: ({:.1f}, {:.1f}, {:.1f})", c.x, c.y, c.z);
}

CB_COMPONENT(NewBehaviourScript, t) {}

}  // namespace cb
