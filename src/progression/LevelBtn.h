#pragma once
// LevelBtn: one campaign level on the level selection screen. It shows the
// level's number and rewards, a lock while the level is not unlocked yet, and
// the stars earned on it; pressing it chooses the level (LevelManager).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Text;

class LevelBtn : public Component {
 public:
  int LeveLId = 0;          ///< 0-based level index; the button shows it + 1. [Limit: >= 0]
  Ref<SceneObject> xLock;    ///< The lock picture.
  Ref<SceneObject> rewards;  ///< The reward display.
  bool Locked = true;       ///< Cleared on the first frame when the level is unlocked.
  std::vector<Ref<SceneObject>> Stars;  ///< Three star pictures, hidden in the scene.
  Ref<Text> _levelName;
  Ref<Text> coinsText;
  Ref<Text> xpText;
  int coins = 0;  ///< Coins for winning the level.
  int xp = 0;     ///< Experience for winning the level.

  void onFirstFrame() override;

  /// Chooses this level; the screen highlights it on its next physics step.
  void SelectLevel();
};

}  // namespace cb
