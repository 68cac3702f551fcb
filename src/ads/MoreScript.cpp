/*
 * Decides once, on the first frame, from the ad manager's flags whether the button's object stays
 * active; a missing manager hides it too.
 */
#include "ads/MoreScript.h"

#include "ads/ADManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(MoreScript, t) { t.method("clickMore", &MoreScript::clickMore); }

void MoreScript::onFirstFrame() {
  const ADManager* ad = ADManager::_instance.get();
  if (!ad || !ad->isGuoNei || !ad->hasMore || ad->isApplication) object().setActive(false);
}

void MoreScript::clickMore() {
  if (ADManager::_instance) ADManager::_instance->more();
}

}  // namespace cb
