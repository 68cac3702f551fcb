#pragma once
// Mobile: the touch-control panel of the single-player battle (the object named
// "Mobile"). Its presence switches the battle to touch behaviour.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class Mobile : public Component {
 public:
  // Live for the whole run; nothing resets them between battles.
  static bool camEnabled;         ///< Camera gestures and move buttons act.
  static bool deployMode;
  static bool selectionModeMove;  ///< In selection mode, taps send selected units instead of box-selecting.

  bool moveRight = false, moveLeft = false, moveUp = false, moveDown = false;
  Ref<SceneObject> buttons;                    ///< "Buttons"
  Ref<SceneObject> switchSelectionModeButton;  ///< "Switch selection mode button"
  std::string moveUnits, selectUnits;         ///< Sprites of that button.

  void onFirstFrame() override;
  void onFrame() override;

  void moveCameraButtonDown(const std::string& direction);
  void moveCameraButtonUp(const std::string& direction);
  void toggleDeployMode();
  void switchSelectionMode();
};

}  // namespace cb
