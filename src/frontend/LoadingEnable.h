#pragma once
// loadingEnable: a loading overlay that hides itself two seconds after its
// first frame. Shown again later it stays up: the first frame comes only once.

#include "platform/core/Component.h"

namespace cb {

class loadingEnable : public Component {
 public:
  static constexpr float kShowSeconds = 2.f;

  void onFirstFrame() override;
  /// Hides the overlay (the delayed call).
  void dispear();
};

}  // namespace cb
