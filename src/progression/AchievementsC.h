#pragma once
// AchievementsC: the achievements panel itself; opening it asks for an
// interstitial. Its entries (Achievement) refresh themselves as it opens.

#include "platform/core/Component.h"

namespace cb {

class AchievementsC : public Component {
 public:
  void onEnable() override;
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();
};

}  // namespace cb
