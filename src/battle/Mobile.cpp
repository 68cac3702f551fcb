#include "battle/Mobile.h"

#include <spdlog/spdlog.h>

#include "battle/CamController.h"
#include "battle/CharacterManager.h"
#include "battle/Manager.h"
#include "frontend/Settings.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"

namespace cb {

bool Mobile::camEnabled = true;
bool Mobile::deployMode = false;
bool Mobile::selectionModeMove = false;

namespace {

const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
const glm::vec4 kWhite{1.f};

// The panel's own objects come first: the battle screen has other objects named "Buttons"
// (the end screens' button rows), which the panel must never hide.
SceneObject* findOwnOrScene(SceneObject& self, const std::string& name) {
  std::vector<SceneObject*> stack(self.children().rbegin(), self.children().rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->destroyed() && o->name == name) return o;
    stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
  }
  return self.scene().find(name);
}

}  // namespace

void Mobile::onFirstFrame() {
  // Found by name; a reference the scene already set is kept when the object is not there.
  if (SceneObject* o = findOwnOrScene(object(), "Switch selection mode button")) switchSelectionModeButton = o;
  if (SceneObject* o = findOwnOrScene(object(), "Buttons")) buttons = o;
}

void Mobile::onFrame() {
  // 1. The move buttons slide the view in the camera's own axes. The main camera follows the
  //    battle's virtual cameras, which ride on the player's camera rig, so the rig is what
  //    moves; moving the main camera itself would be undone by the next frame's camera blend.
  if (camEnabled) {
    Camera* cam = Camera::main();
    CamController* rig = object().scene().findComponent<CamController>();
    if (cam) {
      const Transform& view = cam->transform();
      Transform& t = rig ? rig->transform() : cam->transform();
      const float step = CamController::movespeed * Time::frameTime();
      glm::vec3 move{0.f};
      if (moveLeft) move -= view.right();
      if (moveRight) move += view.right();
      if (moveUp) move += view.up();
      if (moveDown) move -= view.up();
      if (move != glm::vec3(0.f)) t.translate(move * step);
    }
  }

  // 2. The panel hides behind the start menu, the end screens and the settings menu.
  const bool startMenu = Manager::StartMenu && Manager::StartMenu->activeInTree();
  if (buttons)
    buttons->setActive(!(startMenu || Manager::victory || Manager::gameOver || Settings::settingsMenuActive()));

  // 3. The move/select switch only matters in selection mode.
  if (switchSelectionModeButton) switchSelectionModeButton->setActive(CharacterManager::selectionMode);
}

void Mobile::moveCameraButtonDown(const std::string& direction) {
  if (direction == "right") moveRight = true;
  else if (direction == "left") moveLeft = true;
  else if (direction == "up") moveUp = true;
  else if (direction == "down") moveDown = true;
}

void Mobile::moveCameraButtonUp(const std::string& direction) {
  if (direction == "right") moveRight = false;
  else if (direction == "left") moveLeft = false;
  else if (direction == "up") moveUp = false;
  else if (direction == "down") moveDown = false;
}

void Mobile::toggleDeployMode() {
  deployMode = !deployMode;
  Scene& scene = object().scene();
  if (SceneObject* b = scene.find("Deploy units button"))
    if (auto* img = b->get<Image>()) img->color = deployMode ? kRed : kWhite;
  if (deployMode) {
    // Deploying and selecting exclude each other.
    if (CharacterManager::selectionMode)
      if (SceneObject* m = scene.find("Manager"))
        if (auto* cm = m->get<CharacterManager>()) cm->selectCharacters();
    camEnabled = false;
  } else {
    camEnabled = true;
  }
}

void Mobile::switchSelectionMode() {
  selectionModeMove = !selectionModeMove;
  if (switchSelectionModeButton)
    if (auto* img = switchSelectionModeButton->get<Image>())
      img->sprite = selectionModeMove ? moveUnits : selectUnits;
}

CB_COMPONENT(Mobile, t) {
  t.field("moveRight", &Mobile::moveRight);
  t.field("moveLeft", &Mobile::moveLeft);
  t.field("moveUp", &Mobile::moveUp);
  t.field("moveDown", &Mobile::moveDown);
  t.field("buttons", &Mobile::buttons);
  t.field("switchSelectionModeButton", &Mobile::switchSelectionModeButton);
  t.field("moveUnits", &Mobile::moveUnits);
  t.field("selectUnits", &Mobile::selectUnits);
  t.method("moveCameraButtonDown", &Mobile::moveCameraButtonDown);
  t.method("moveCameraButtonUp", &Mobile::moveCameraButtonUp);
  t.method("toggleDeployMode", &Mobile::toggleDeployMode);
  t.method("switchSelectionMode", &Mobile::switchSelectionMode);
}

}  // namespace cb
