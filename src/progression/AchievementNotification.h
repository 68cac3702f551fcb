#pragma once
// AchievementNotification: the main menu's achievements badge, "claimed /
// total", and the button that opens the achievements panel. It counts the
// claimed achievements every fifth physics step, so a claim shows without a
// refresh.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Text;

class AchievementNotification : public Component {
 public:
  /// Physics steps between two counts.
  static constexpr int kCountEverySteps = 5;

  Ref<SceneObject> AchievementBox;  ///< The achievements panel.
  Ref<Text> notificationText;
  int TotalAchievements = 0;  ///< Achievements, ids 0 to TotalAchievements - 1. [Limit: >= 0]
  int i = 0;                  ///< Physics steps since the last count.
  int completed = 0;          ///< Claimed achievements.

  void onEnable() override;
  void onPhysicsStep() override;

  /// Counts the claimed achievements into the badge.
  void CheckUpgrade();
  /// The badge's button: opens the achievements panel.
  void OpenAchievemnts();
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after the menu opens).
  void diaoyong();
};

}  // namespace cb
