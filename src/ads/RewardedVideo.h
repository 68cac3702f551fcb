#pragma once
// RewardedVideo: a dialog that offers a reward for watching a video, with a
// confirmation step. The video runs through the ad manager; with adverts off
// the reward shows at once.
//   closed -> AskPermission (confirmation shown) -> ShowRewardedVideo
//   (confirmation hidden, video asked for) -> GiveReward (Reward shown).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class RewardedVideo : public Component {
 public:
  Ref<SceneObject> AreYouSure;  ///< The confirmation dialog.
  Ref<SceneObject> Reward;      ///< The reward panel.
  Ref<SceneObject> Skipped;     ///< For an unfinished video (not used).
  Ref<SceneObject> Failed;      ///< For a failed video (not used).
  bool ShowDialogues = false;   ///< (scene; not used)
  int RewardedAdState = 0;      ///< (not used)
  /// The game's id at the rewarded-video service (setting).
  std::string advertisingGameId = "castlebattle-rewarded-placeholder";

  void onCreate() override;
  void onFirstFrame() override;

  void AskPermission();
  void ShowRewardedVideo();
  void GiveReward();
};

}  // namespace cb
