/*
 * Keeps a "claimed / total" text current by recounting the profile's claim flags every
 * kCountEverySteps physics steps, and asks the ad manager for an insert shortly after being
 * enabled.
 */
#include "progression/AchievementNotification.h"

#include <string>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

// The method is found by its name, so this string must match the one registered below.
void AchievementNotification::onEnable() { callLater("diaoyong", 0.7f); }

void AchievementNotification::onPhysicsStep() {
  // Were the interval 3, two steps would return here and the third would recount.
  if (++i < kCountEverySteps) return;
  i = 0;
  CheckUpgrade();
}

void AchievementNotification::CheckUpgrade() {
  const ProfileStore& store = object().scene().engine().profile();
  // Counted afresh each time. Ids run from 0 to TotalAchievements - 1; a higher id is not counted.
  completed = 0;
  for (int a = 0; a < TotalAchievements; ++a)
    if (keys::achievement(a).read(store) >= keys::kFlagSet) ++completed;
  setText(notificationText, std::to_string(completed) + " / " + std::to_string(TotalAchievements));
}

void AchievementNotification::OpenAchievemnts() { setActive(AchievementBox, true); }

void AchievementNotification::diaoyong() {
  // Without an ad manager nothing happens.
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

CB_COMPONENT(AchievementNotification, t) {
  t.field("AchievementBox", &AchievementNotification::AchievementBox);
  t.field("notificationText", &AchievementNotification::notificationText);
  t.field("TotalAchievements", &AchievementNotification::TotalAchievements).atLeast(0);
  t.field("i", &AchievementNotification::i).atLeast(0);
  t.field("completed", &AchievementNotification::completed).atLeast(0);
  t.method("CheckUpgrade", &AchievementNotification::CheckUpgrade);
  t.method("OpenAchievemnts", &AchievementNotification::OpenAchievemnts);
  t.method("diaoyong", &AchievementNotification::diaoyong);
}

}  // namespace cb
