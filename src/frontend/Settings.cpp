#include "frontend/Settings.h"

#include "platform/core/SceneObject.h"

namespace cb {

Ref<SceneObject> Settings::settingsMenu;

bool Settings::settingsMenuActive() { return settingsMenu && settingsMenu->activeInTree(); }

}  // namespace cb
