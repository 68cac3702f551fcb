#include "progression/Level.h"

#include "platform/scene/Registry.h"
#include "progression/LevelManager.h"

namespace cb {

int LevelManager::LevelId = 0;

CB_COMPONENT(Level, t) { t.field("TargetKills", &Level::TargetKills); }

}  // namespace cb
