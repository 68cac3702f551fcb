/*
 * Lets scene data set a level's kill target by name.
 */
#include "progression/Level.h"

#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Level, t) { t.field("TargetKills", &Level::TargetKills); }

}  // namespace cb
