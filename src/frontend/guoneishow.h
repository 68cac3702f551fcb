#pragma once
// guoneishow: an object shown only in Chinese, with a `loading` object shown
// with it the first time one starts in a run (however many scenes carry one).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class SceneObject;

class guoneishow : public Component {
 public:
  Ref<SceneObject> loading;  ///< Shown once per run in Chinese (scene); optional.
  static bool hasshow;       ///< `loading` was shown in this run.

  void onFirstFrame() override;
};

}  // namespace cb
