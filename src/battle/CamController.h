#pragma once
// CamController: the camera rig the player steers in the battle (`cam` of the
// Manager), in the single-player and the networked battle.
//
// Desktop (no touch panel in the scene): the "Horizontal" and "Vertical" axes
// move the rig along its own right and forward axes at `movespeed`, the rig's
// x and z are kept inside xLimit and zLimit, and holding the middle mouse
// button turns it with the mouse.
// Touch (an object named "Mobile", or "Mobile multiplayer", is present and its
// camera flag is on): one finger turns the rig, two fingers zoom it along its
// forward axis (spreading them moves it forward); the rig is not limited then.
// The touch panel's own move buttons move the main camera (Mobile.h).

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "battle/TouchControls.h"
#include "platform/core/Ref.h"

namespace cb {

class CamController : public Component {
 public:
  // Shared by every rig for the whole run; the camera settings of the options
  // menu write them. Nothing resets them between battles.
  static float movespeed;         ///< Travel speed, units per second.
  static float zoomSpeed;         ///< Pinch zoom factor; 0 turns zooming off.
  static float mouseSensitivity;  ///< Turning speed factor; 0 turns turning off.
  static float clampAngle;        ///< Largest pitch either way, degrees; 0 keeps the rig level.

  /// The camera flag of the networked touch panel ("Mobile multiplayer"). The
  /// networked battle installs its reader here; until it does, the flag reads
  /// as its start value, on.
  static bool (*multiplayerCamEnabled)();

  bool multiplayer = false;  ///< The rig of the networked battle.
  float rotationY = 0;       ///< Yaw, degrees.
  float rotationX = 0;       ///< Pitch, degrees (positive looks down).
  glm::vec2 moveVec{0.f};       ///< Kept for scene files; the behaviour does not use it.
  glm::vec2 dragStartPos{0.f};  ///< Kept for scene files; the behaviour does not use it.
  glm::vec2 xLimit{-1000.f, 1000.f};  ///< Lowest and highest x of the rig on desktop.
  glm::vec2 zLimit{-1000.f, 1000.f};  ///< Lowest and highest z of the rig on desktop.

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  /// Turns the rig by a yaw input `a` and a pitch input `b` (axis units or
  /// pixels), scaled by mouseSensitivity and the frame time; `touch` slows it
  /// to a fifth for fingers.
  void rotate(float a, float b, bool touch);

 private:
  void desktopCamera();
  void touchCamera();
  NamedLookup mobile_, mobileMultiplayer_;  // the touch panels' lookups (findNamedAgain)
};

}  // namespace cb
