#pragma once
// A campaign level's record in the battle scene: one per level object.

#include "platform/core/Component.h"

namespace cb {

class Level : public Component {
 public:
  int TargetKills = 1;  ///< Enemies the level's kill mission asks for.
};

}  // namespace cb
