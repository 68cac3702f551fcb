#include "frontend/Settings.h"

#include "platform/core/GameObject.h"

namespace cb {

Ref<GameObject> Settings::settingsMenu;

bool Settings::settingsMenuActive() { return settingsMenu && settingsMenu->activeInHierarchy(); }

}  // namespace cb
