/*
 * Schedules a check of the advertising type on enabling; the delayed call reaches iv through its
 * registered name.
 */
#include "ads/ADGGType.h"

#include "ads/ADManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(ADGGType, t) { t.method("iv", &ADGGType::iv); }

void ADGGType::onEnable() { callLater("iv", 0.01f); }

void ADGGType::iv() {
  if (ADManager::_instance && ADManager::_instance->ggtype == 0) object().setActive(false);
}

}  // namespace cb
