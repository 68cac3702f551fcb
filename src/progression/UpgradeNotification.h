#pragma once
// UpgradeNotification: the badge on the main menu's cards button that counts
// the unit types holding more cards than their next upgrade needs. It counts
// again every fifth physics step, so cards won elsewhere show without a
// refresh.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Text;

class UpgradeNotification : public Component {
 public:
  /// Physics steps between two counts.
  static constexpr int kCountEverySteps = 5;

  Ref<SceneObject> hint;        ///< The badge.
  Ref<Text> notificationText;  ///< The count.
  int i = 0;                   ///< Physics steps since the last count.
  int notification = 0;        ///< Unit types ready to upgrade with cards to spare.

  void onPhysicsStep() override;

  /// Counts the unit types and shows the badge while there is one.
  void CheckUpgrade();
};

}  // namespace cb
