#pragma once
// xpLevel: one entry of the experience reward track, the unit cards that
// reaching its player level unlocks. The track's walk enables it when the
// player has reached its level.

#include <vector>

#include "platform/core/Component.h"

namespace cb {

class xpLevel : public Component {
 public:
  std::vector<Ref<SceneObject>> cards;  ///< Each carries an xpCard.
  Ref<SceneObject> hint;                ///< May be absent; hidden once the level is reached.

  void onFirstFrame() override;
};

}  // namespace cb
