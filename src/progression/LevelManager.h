#pragma once
// The level selection screen. The battle reads the chosen level from the static LevelId.

#include "platform/core/Component.h"

namespace cb {

class LevelManager : public Component {
 public:
  /// The chosen 0-based level index; the battle loads this level. Survives scene loads.
  static int LevelId;
};

}  // namespace cb
