#pragma once
// A step-by-step tutorial overlay (the battle's deployment tutorial): pages
// shown one at a time; reading past the last page, or closing with the
// do-not-show-again toggle on, keeps it away on later visits. The choice is
// stored without a save of its own: it reaches the disk with the next save
// made by anything else, or when the game closes its profile.

#include <vector>

#include "platform/core/Component.h"

namespace cb {

class Toggle;

class Tutorial : public Component {
 public:
  std::vector<Ref<SceneObject>> Tips;  ///< The pages, in order.
  int currentTip = -1;
  Ref<Toggle> dontShow;
  Ref<SceneObject> BgFade;

  void onFirstFrame() override;

  void NextBtn();
  void SkipBtn();

 private:
  void nextTip();
};

}  // namespace cb
