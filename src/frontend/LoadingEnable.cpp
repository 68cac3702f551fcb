/*
 * Schedules a call by name on the first frame, which then deactivates the object that carries the
 * component.
 */
#include "frontend/LoadingEnable.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

void loadingEnable::onFirstFrame() { callLater("dispear", kShowSeconds); }

void loadingEnable::dispear() { object().setActive(false); }

CB_COMPONENT(loadingEnable, t) { t.method("dispear", &loadingEnable::dispear); }

}  // namespace cb
