/*
 * Turns touch buttons into camera movement and into mode switches that the rest of the match can
 * read. moveCameraButtonDown and moveCameraButtonUp only set and clear a held flag; onFrame turns
 * those flags into motion while two players are present. toggleDeployMode ties the modes together:
 * entering deploy mode calls on the own deployment if a selection is active, and stops the camera
 * buttons. The mode flags are static, while the held flags belong to the component.
 */
#include "network/MobileMultiplayer.h"

#include "battle/CamController.h"
#include "frontend/Settings.h"
#include "network/CharacterManagerMultiplayer.h"
#include "network/GameManagerMultiplayer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"

namespace cb {

// The start values agree with toggleDeployMode, which sets camEnabled to the opposite of
// deployMode.
bool MobileMultiplayer::camEnabled = true;
bool MobileMultiplayer::deployMode = false;
bool MobileMultiplayer::selectionModeMove = false;

namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kWhite{1.f};

// Hands back the address of the live flag, so press and release share one lookup. An unknown or
// differently cased word gives nullptr, and both callers then do nothing.
bool* flagFor(MobileMultiplayer& m, const std::string& direction) {
  if (direction == "right") return &m.moveRight;
  if (direction == "left") return &m.moveLeft;
  if (direction == "up") return &m.moveUp;
  if (direction == "down") return &m.moveDown;
  return nullptr;
}

}  // namespace

void MobileMultiplayer::onFirstFrame() {
  Scene& scene = object().scene();
  if (SceneObject* o = scene.find("Switch selection mode button")) switchSelectionModeButton = o;
  if (SceneObject* o = scene.find("Buttons")) buttons = o;
}

void MobileMultiplayer::onFrame() {
  // 1. Nothing until both players are there.
  if (object().scene().findComponents<GameManagerMultiplayer>().size() != 2) {
    if (buttons) buttons->setActive(false);
    return;
  }
  // 2. The held buttons move the own camera along its axes.
  if (camEnabled)
    if (Camera* cam = Camera::main()) {
      Transform& t = cam->transform();
      // Opposite buttons cancel to zero and the camera stays put. Right and up together add two
      // perpendicular axes, a step about 1.41 times as long as one button gives.
      glm::vec3 move{0.f};
      if (moveLeft) move -= t.right();
      if (moveRight) move += t.right();
      if (moveUp) move += t.up();
      if (moveDown) move -= t.up();
      if (move != glm::vec3(0.f)) t.translate(move * (CamController::movespeed * Time::frameTime()));
    }
  // 3. Hidden behind the result and the settings menu.
  if (buttons) buttons->setActive(!GameManagerMultiplayer::battleEnded && !Settings::settingsMenuActive());
  // 4. The move/select switch shows in the selection mode.
  if (switchSelectionModeButton) switchSelectionModeButton->setActive(CharacterManagerMultiplayer::selectionMode);
}

void MobileMultiplayer::moveCameraButtonDown(const std::string& direction) {
  // The flag stays set until the matching release, so one press moves the camera over many frames.
  if (bool* f = flagFor(*this, direction)) *f = true;
}

void MobileMultiplayer::moveCameraButtonUp(const std::string& direction) {
  if (bool* f = flagFor(*this, direction)) *f = false;
}

void MobileMultiplayer::switchSelectionMode() {
  selectionModeMove = !selectionModeMove;
  if (switchSelectionModeButton)
    if (auto* img = switchSelectionModeButton->get<Image>()) img->sprite = selectionModeMove ? moveUnits : selectUnits;
}

void MobileMultiplayer::toggleDeployMode() {
  deployMode = !deployMode;
  if (SceneObject* b = object().scene().find("Deploy units button"))
    if (auto* img = b->get<Image>()) img->color = deployMode ? kRed : kWhite;
  if (deployMode) {
    // Deploying and selecting exclude each other.
    if (CharacterManagerMultiplayer::selectionMode)
      if (CharacterManagerMultiplayer* own = ownDeployment()) own->selectCharacters();
    // A button still held keeps its flag, but onFrame ignores it until deploy mode is left; then
    // the motion resumes.
    camEnabled = false;
  } else {
    camEnabled = true;
  }
}

CharacterManagerMultiplayer* MobileMultiplayer::ownDeployment() const {
  // The player objects are not named; the own one is found by its network identity.
  for (CharacterManagerMultiplayer* m : object().scene().findComponents<CharacterManagerMultiplayer>())
    if (m->isOwnPlayer()) return m;
  return nullptr;
}

CB_COMPONENT(MobileMultiplayer, t) {
  // Only state held by the object is registered; the three static modes are left out.
  t.field("moveRight", &MobileMultiplayer::moveRight);
  t.field("moveLeft", &MobileMultiplayer::moveLeft);
  t.field("moveUp", &MobileMultiplayer::moveUp);
  t.field("moveDown", &MobileMultiplayer::moveDown);
  t.field("buttons", &MobileMultiplayer::buttons);
  t.field("switchSelectionModeButton", &MobileMultiplayer::switchSelectionModeButton);
  t.field("moveUnits", &MobileMultiplayer::moveUnits);
  t.field("selectUnits", &MobileMultiplayer::selectUnits);
  t.method("moveCameraButtonDown", &MobileMultiplayer::moveCameraButtonDown);
  t.method("moveCameraButtonUp", &MobileMultiplayer::moveCameraButtonUp);
  t.method("switchSelectionMode", &MobileMultiplayer::switchSelectionMode);
  t.method("toggleDeployMode", &MobileMultiplayer::toggleDeployMode);
}

}  // namespace cb
