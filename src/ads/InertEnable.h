#pragma once
// Asks for an interstitial whenever its object is shown, once the run has
// counted at least the ad manager's startAdtime showings of InertEnable
// objects (all of them together). The ad manager's own gates still apply.

#include "platform/core/Component.h"

namespace cb {

class InertEnable : public Component {
 public:
  bool isdelay = false;  ///< Ask 0.01 s after the showing instead of at once (scene).
  /// Showings of any InertEnable object in this run.
  static int intime;

  void onEnable() override;
  void iv();
};

}  // namespace cb
