#pragma once
// The detailed settings menu. The battle hides its own controls while the menu
// (the static settingsMenu) is active.

#include "platform/core/Component.h"

namespace cb {

class Settings : public Component {
 public:
  /// The settings menu object; unset counts as inactive.
  static Ref<SceneObject> settingsMenu;
  static bool settingsMenuActive();
};

}  // namespace cb
