#include "battle/CamController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "battle/Mobile.h"
#include "battle/TouchControls.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

float CamController::movespeed = 10;
float CamController::zoomSpeed = 0;
float CamController::mouseSensitivity = 0;
float CamController::clampAngle = 0;
bool (*CamController::multiplayerCamEnabled)() = nullptr;

CB_COMPONENT(CamController, t) {
  t.field("multiplayer", &CamController::multiplayer);
  t.field("rotationY", &CamController::rotationY);
  t.field("rotationX", &CamController::rotationX);
  t.field("moveVec", &CamController::moveVec);
  t.field("dragStartPos", &CamController::dragStartPos);
  t.field("xLimit", &CamController::xLimit);
  t.field("zLimit", &CamController::zLimit);
}

namespace {

// Fingers slow the turn to a fifth: a swipe covers far more pixels than a mouse sweep.
constexpr float kTouchRotationFactor = 0.2f;
// Units of travel per pixel of pinch, times zoomSpeed.
constexpr float kPinchZoomPerPixel = 0.005f;

// A limit written the wrong way round would pin the rig to its maximum; take it as meant.
void orderLimit(glm::vec2& limit, const char* name, const SceneObject& object) {
  if (limit.x <= limit.y) return;
  spdlog::warn("CamController on '{}': {} [{}, {}] has its minimum above its maximum; using [{}, {}]",
               object.path(), name, limit.x, limit.y, limit.y, limit.x);
  std::swap(limit.x, limit.y);
}

// Angles read back from a rotation come in [0, 360); the pitch clamp needs the signed form.
float signedAngle(float degrees) {
  float a = std::fmod(degrees, 360.f);
  if (a >= 180.f) a -= 360.f;
  if (a < -180.f) a += 360.f;
  return a;
}

}  // namespace

void CamController::onCreate() {
  orderLimit(xLimit, "xLimit", object());
  orderLimit(zLimit, "zLimit", object());
  // Whichever rig comes up first makes sure touch mode can bring in the touch panel.
  object().scene().engine().system<TouchControls>();
}

void CamController::onFirstFrame() {
  const glm::vec3 euler = transform().localEulerAngles();
  rotationY = euler.y;
  rotationX = signedAngle(euler.x);
  // The second player's rig stands on the far side and looks back across the field.
  if (multiplayer && transform().position().x < 0) rotationY += 180.f;
}

void CamController::onFrame() {
  const bool mobile = findTouchPanel(object().scene(), &mobile_) != nullptr;
  const bool mobileMultiplayer = findNamedAgain(object().scene(), "Mobile multiplayer", mobileMultiplayer_) != nullptr;
  if (!mobile && !mobileMultiplayer) {
    desktopCamera();
    return;
  }
  const bool multiplayerCam = multiplayerCamEnabled ? multiplayerCamEnabled() : true;
  if ((mobile && Mobile::camEnabled) || (mobileMultiplayer && multiplayerCam)) touchCamera();
}

void CamController::desktopCamera() {
  Transform& rig = transform();
  // 1. Travel along the rig's own axes.
  const glm::vec3 move = rig.forward() * Input::axis("Vertical") + rig.right() * Input::axis("Horizontal");
  rig.translate(move * Time::frameTime() * movespeed);

  // 2. Keep it over the battlefield; the height stays.
  glm::vec3 p = rig.position();
  p.x = std::clamp(p.x, xLimit.x, xLimit.y);
  p.z = std::clamp(p.z, zLimit.x, zLimit.y);
  rig.setPosition(p);

  // 3. Turn while the middle button is held.
  if (Input::mouseHeld(2)) rotate(Input::axis("Mouse X"), -Input::axis("Mouse Y"), false);
}

void CamController::touchCamera() {
  const int fingers = Input::touchCount();
  if (fingers == 1) {
    const Touch finger = Input::touchAt(0);
    rotate(finger.deltaPosition.x, -finger.deltaPosition.y, true);
  } else if (fingers == 2) {
    const Touch a = Input::touchAt(0);
    const Touch b = Input::touchAt(1);
    const float previous = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float current = glm::distance(a.position, b.position);
    transform().translate(transform().forward() * ((previous - current) * -kPinchZoomPerPixel * zoomSpeed));
  }
}

void CamController::rotate(float a, float b, bool touch) {
  const float factor = mouseSensitivity * Time::frameTime() * (touch ? kTouchRotationFactor : 1.f);
  rotationY += a * factor;
  rotationX += b * factor;
  rotationX = std::clamp(rotationX, -std::abs(clampAngle), std::abs(clampAngle));
  transform().setLocalEulerAngles({rotationX, rotationY, 0.f});
}

}  // namespace cb
