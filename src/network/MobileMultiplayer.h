#pragma once
// MobileMultiplayer: the touch panel of the two-player battle, on the object named "Mobile
// multiplayer". Its presence switches the match to touch input: units are placed only in the
// deploy mode, and in the selection mode a tap either starts a box selection or (move mode)
// sends the selected units. Four held buttons move the own camera. Not networked.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class CharacterManagerMultiplayer;

class MobileMultiplayer : public Component {
 public:
  // The machine's, not a match's: kept when the scene reloads.
  static bool camEnabled;
  static bool deployMode;
  static bool selectionModeMove;

  bool moveRight = false, moveLeft = false, moveUp = false, moveDown = false;
  Ref<SceneObject> buttons;                    ///< "Buttons"
  Ref<SceneObject> switchSelectionModeButton;  ///< "Switch selection mode button"
  std::string moveUnits, selectUnits;          ///< The switch button's pictures.

  void onFirstFrame() override;
  void onFrame() override;

  void moveCameraButtonDown(const std::string& direction);
  void moveCameraButtonUp(const std::string& direction);
  void switchSelectionMode();
  void toggleDeployMode();

 private:
  /// The deployment of this machine's own player object, if it is there.
  CharacterManagerMultiplayer* ownDeployment() const;
};

}  // namespace cb
