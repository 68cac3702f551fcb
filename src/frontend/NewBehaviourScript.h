#pragma once
// A layout probe: on its first frame it logs the four corners of its own
// rectangle (screen pixels), one line each.

#include "platform/core/Component.h"

namespace cb {

class NewBehaviourScript : public Component {
 public:
  void onFirstFrame() override;
};

}  // namespace cb
