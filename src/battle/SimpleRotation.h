#pragma once
// SimpleRotation: a steady spin about the object's own up axis (a turning
// card, a spinning coin).

#include "platform/core/Component.h"

namespace cb {

class SimpleRotation : public Component {
 public:
  float speed = 0;  ///< Degrees per second; positive turns anticlockwise seen from above (forward toward -X).

  void onFrame() override;
};

}  // namespace cb
