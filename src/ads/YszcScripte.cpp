/*
 * Switches its own object off on the first frame unless an ad manager exists with isGuoNei set;
 * clickMore forwards to yizc.
 */
#include "ads/YszcScripte.h"

#include "ads/ADManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(YszcScripte, t) { t.method("clickMore", &YszcScripte::clickMore); }

void YszcScripte::onFirstFrame() {
  if (!ADManager::_instance || !ADManager::_instance->isGuoNei) object().setActive(false);
}

void YszcScripte::clickMore() {
  if (ADManager::_instance) ADManager::_instance->yizc();
}

}  // namespace cb
