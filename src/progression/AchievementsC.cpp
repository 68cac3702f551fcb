/*
 * Asks the ad manager for an interstitial 0.7 seconds after the panel is enabled, and does nothing
 * without a manager.
 */
#include "progression/AchievementsC.h"

#include "ads/ADManager.h"
#include "platform/scene/Registry.h"

namespace cb {

void AchievementsC::onEnable() { callLater("diaoyong", 0.7f); }

void AchievementsC::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

CB_COMPONENT(AchievementsC, t) { t.method("diaoyong", &AchievementsC::diaoyong); }

}  // namespace cb
