// The battle camera and its controls: the desktop rig (travel, limits, turning
// with the middle button), the touch rig (turning with one finger, pinch zoom,
// frozen in deploy mode), the touch panel coming in with touch mode, the
// spectator camera's cuts and advert request, and the two small interface
// components.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "battle/ButtonStats.h"
#include "battle/CamController.h"
#include "battle/CharacterManager.h"
#include "battle/HoldButton.h"
#include "battle/Mobile.h"
#include "battle/PauseCamera.h"
#include "battle/SimpleRotation.h"
#include "battle/TouchControls.h"
#include "frontend/SceneTable.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Puts the run-wide statics at their start values, and back as found afterwards.
struct RunStatics {
  // These initialisers copy the current statics before the constructor body overwrites them, so
  // the values saved are the ones in force before the test. A static that a test changes needs a
  // place in all three spots: the saved field, the constructor and the destructor.
  float movespeed = CamController::movespeed, zoomSpeed = CamController::zoomSpeed,
        mouseSensitivity = CamController::mouseSensitivity, clampAngle = CamController::clampAngle;
  bool camEnabled = Mobile::camEnabled, deployMode = Mobile::deployMode, selectionModeMove = Mobile::selectionModeMove;
  bool selectionMode = CharacterManager::selectionMode, requested = TouchControls::requested;

  // Sensitivity, zoom speed and clamp angle start at zero, so a test about turning or zooming has
  // to set its own rates first; travel alone works from the start, at 10 units per second.
  RunStatics() {
    CamController::movespeed = 10;
    CamController::zoomSpeed = 0;
    CamController::mouseSensitivity = 0;
    CamController::clampAngle = 0;
    Mobile::camEnabled = true;
    Mobile::deployMode = Mobile::selectionModeMove = false;
    CharacterManager::selectionMode = false;
    TouchControls::requested = false;
  }
  ~RunStatics() {
    CamController::movespeed = movespeed;
    CamController::zoomSpeed = zoomSpeed;
    CamController::mouseSensitivity = mouseSensitivity;
    CamController::clampAngle = clampAngle;
    Mobile::camEnabled = camEnabled;
    Mobile::deployMode = deployMode;
    Mobile::selectionModeMove = selectionModeMove;
    CharacterManager::selectionMode = selectionMode;
    TouchControls::requested = requested;
  }
};

constexpr float kDt = test::kFrame;
const glm::vec2 kCentre{640, 360};

class CameraRig : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order of declaration, so the engine goes down while the test
  // values still stand, and the old values return after that. Declaring this below te would
  // reverse the two.
  RunStatics statics;  // outlives the engine
  test::TestEngine te;
  // Refers to a system inside te's engine, so it has to be declared after te.
  Input& input = te.engine.system<Input>();

  /// A rig at `position` turned by `euler` (pitch, yaw, roll), limited to x in [-5, 5] and z in [-8, 8].
  CamController* rig(glm::vec3 position, glm::vec3 euler = {0, 0, 0}) {
    SceneObject* o = te.scene().createObject("cam");
    o->transform.setLocalPosition(position);
    o->transform.setLocalEulerAngles(euler);
    auto* c = o->add<CamController>();
    // The limits are written after the component is added but before a frame runs, so the rig's
    // first update already works with them.
    c->xLimit = {-5, 5};
    c->zLimit = {-8, 8};
    return c;
  }
  /// The object whose presence switches the battle to touch behaviour.
  void touchPanel() { te.scene().createObject("Mobile"); }

  /// Two fingers on a horizontal line through the centre, `from` pixels apart, then `to` apart.
  void pinch(float from, float to) {
    // Both fingers move by the same amount in opposite directions, so their midpoint stays at the
    // centre and only the distance changes. For 100 to 300 the fingers go from x 590 and 690 to
    // 490 and 790.
    input.feedTouch(0, TouchAction::Down, kCentre - glm::vec2(from / 2, 0));
    input.feedTouch(1, TouchAction::Down, kCentre + glm::vec2(from / 2, 0));
    // The touches need a frame of their own at the starting distance; otherwise the rig would have
    // nothing to measure the new distance against.
    te.frames(1);
    input.feedTouch(0, TouchAction::Move, kCentre - glm::vec2(to / 2, 0));
    input.feedTouch(1, TouchAction::Move, kCentre + glm::vec2(to / 2, 0));
    te.frames(1);
    input.feedTouch(0, TouchAction::Up, kCentre - glm::vec2(to / 2, 0));
    input.feedTouch(1, TouchAction::Up, kCentre + glm::vec2(to / 2, 0));
    // One frame takes in the release and one more passes with no finger down, so the next gesture
    // starts afresh.
    te.frames(2);
  }
  /// One finger moved by `delta` in one frame.
  void swipe(glm::vec2 delta) {
    // Press, move and release fall in separate frames, so the whole of `delta` arrives as the
    // movement of a single frame, which is what the expected angles are worked out from.
    input.feedTouch(0, TouchAction::Down, kCentre);
    te.frames(1);
    input.feedTouch(0, TouchAction::Move, kCentre + delta);
    te.frames(1);
    input.feedTouch(0, TouchAction::Up, kCentre + delta);
    te.frames(2);
  }
  /// The mouse moved by `delta` in one frame with `button` held.
  void mouseSweep(glm::vec2 delta, int button) {
    // The pointer goes to the centre while no button is down. A second sweep begins where the
    // first ended, and this keeps the way back from counting as part of the drag.
    input.feedMouseMove(kCentre);
    te.frames(1);
    input.feedMouseButton(button, true);
    te.frames(1);
    input.feedMouseMove(kCentre + delta);
    te.frames(1);
    input.feedMouseButton(button, false);
    te.frames(1);
  }
};

void expectNear(glm::vec3 actual, glm::vec3 expected, float eps = 1e-4f) {
  // Non-fatal checks, so a wrong vector reports each component that is off, not just the first.
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Desktop rig ------------------------------------------------------------------

TEST_F(CameraRig, ADesktopRigOutsideItsLimitsIsPutBackOnThemInTheSameFrame) {
  struct Case {
    glm::vec3 start, expected;
  };
  // x and z are limited independently and height is left alone: {7, 40, -9} goes to {5, 40, -8}.
  // The last case lies inside the limits and must not move.
  const Case cases[] = {
      {{12, 3, 0}, {5, 3, 0}},     {{-9, 3, 0}, {-5, 3, 0}},   {{0, 3, 20}, {0, 3, 8}},
      {{0, 3, -30}, {0, 3, -8}},   {{7, 40, -9}, {5, 40, -8}}, {{1, 3, 2}, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    // A new engine for each case makes the checked frame the rig's very first one. The fixture's
    // own engine stays idle here, but its RunStatics still set and restore the statics.
    test::TestEngine fresh;
    SceneObject* o = fresh.scene().createObject("cam");
    o->transform.setLocalPosition(c.start);
    auto* cam = o->add<CamController>();
    cam->xLimit = {-5, 5};
    cam->zLimit = {-8, 8};
    fresh.frames(1);
    SCOPED_TRACE(testing::Message() << "start " << c.start.x << ", " << c.start.y << ", " << c.start.z);
    expectNear(o->transform.position(), c.expected);
  }
}

TEST_F(CameraRig, KeysDriveTheRigAlongItsOwnAxesUpToTheLimit) {
  // Turned a quarter to the right, the rig's forward is +X: "Vertical" moves it along x.
  CamController* cam = rig({0, 3, 0}, {0, 90, 0});
  // The key stays down until it is fed as released, so this one call drives the rig through the
  // whole loop.
  input.feedKey(Key::W, true);
  float lastX = 0;
  // At 10 units per second a frame is worth about 0.17 units, so the limit of 5 is reached after
  // about 30 frames and the rest of the loop presses against it.
  for (int i = 0; i < 60; ++i) {
    te.frames(1);
    const glm::vec3 p = cam->transform().position();
    ASSERT_LE(p.x, 5.f) << "never past the limit, not even for a frame (frame " << i << ")";
    ASSERT_GE(p.x, lastX);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, 3.f);
    lastX = p.x;
  }
  EXPECT_FLOAT_EQ(lastX, 5.f) << "a second at 10 units per second reaches the limit";
  // W is let go first, so that any change from here on comes from the sideways axis alone.
  input.feedKey(Key::W, false);

  // "Horizontal" moves it along its right, which is world -Z here.
  input.feedKey(Key::D, true);
  te.run(0.5f);
  // Half a second at full speed is 5 units, well inside the z limit of 8, so the limit plays no
  // part. The bound is loose; only the direction and a clear movement matter.
  EXPECT_LT(cam->transform().position().z, -1.f);
  EXPECT_FLOAT_EQ(cam->transform().position().x, 5.f);
}

TEST_F(CameraRig, TheMiddleButtonTurnsTheRigAndThePitchStaysWithinTheClampAngle) {
  struct Case {
    float clampAngle, startPitch;
    glm::vec2 mouse;  // pixels moved in one frame
    float pitch, yaw;
  };
  // Mouse axes read a tenth of the pixels; sensitivity 60 at 1/60 s turns one degree per axis unit.
  const Case cases[] = {
      {0, 0, {0, -600}, 0, 0},     // level whatever the input
      {0, 20, {300, 0}, 0, 30},    // a tilted rig is levelled at its first turn
      {30, 0, {0, -600}, 30, 0},   // moving down looks down, up to the clamp
      {30, 0, {0, 600}, -30, 0},   // moving up looks up, down to the clamp
      {80, 10, {-120, -200}, 30, -12},
  };
  // For the last case, -120 pixels read as -12 axis units and so -12 degrees of yaw, while -200
  // pixels add 20 degrees to the starting pitch of 10. The result of 30 is inside the clamp of 80
  // and is kept whole. In the third case -600 pixels ask for 60 degrees and the clamp cuts that to
  // 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clamp " << c.clampAngle << ", mouse " << c.mouse.x << ", " << c.mouse.y);
    test::TestEngine fresh;
    Input& in = fresh.engine.system<Input>();
    // Statics outlive the engine of a case, so both are set again each time round; the fixture's
    // destructor puts them back at the end.
    CamController::mouseSensitivity = 60;
    CamController::clampAngle = c.clampAngle;
    SceneObject* o = fresh.scene().createObject("cam");
    o->transform.setLocalEulerAngles({c.startPitch, 0, 0});
    auto* cam = o->add<CamController>();
    in.feedMouseMove(kCentre);  // the pointer's first report is a jump from the corner
    fresh.frames(1);
    in.feedMouseButton(2, true);
    fresh.frames(1);
    in.feedMouseMove(kCentre + c.mouse);
    fresh.frames(1);
    EXPECT_NEAR(cam->rotationX, c.pitch, 1e-3f);
    EXPECT_NEAR(cam->rotationY, c.yaw, 1e-3f);
    // Compares where the rig looks, not its Euler angles, since one rotation can be read back as
    // different angle triples. A roll about the viewing direction would not show up here.
    expectNear(o->transform.rotation() * glm::vec3(0, 0, 1),
               Transform::fromEuler({c.pitch, c.yaw, 0}) * glm::vec3(0, 0, 1));
  }
}

// The rig asks for the touch panels every frame and keeps its answer between wakes: whatever the
// scene does, the kept answer is the one a fresh search gives.
TEST_F(CameraRig, TheKeptPanelLookupAlwaysAgreesWithASearch) {
  Scene& scene = te.scene();
  NamedLookup last;
  auto agrees = [&](const char* step) {
    // Asked twice: once after the change, once more with nothing changed in between.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(findTouchPanel(scene, &last), scene.find("Mobile")) << step;
  };
  agrees("no panel");
  SceneObject* holder = scene.createObject("holder");
  holder->setActive(false);
  SceneObject* early = scene.createObject("Mobile", holder);  // created first, asleep under its parent
  agrees("a panel under an inactive parent");
  SceneObject* late = scene.createObject("Mobile");
  agrees("a second panel, awake");
  holder->setActive(true);
  agrees("the first panel wakes and is found first");
  early->setActive(false);
  agrees("the first panel sleeps");
  late->setActive(false);
  agrees("both asleep");
  late->setActive(true);
  agrees("the second wakes");
  scene.destroy(late);
  agrees("the second destroyed");
  te.frames(1);
  agrees("and freed");
  scene.createObject("Mobile multiplayer");
  agrees("another name only");
  early->setActive(true);
  agrees("the first wakes again");
}

TEST_F(CameraRig, OtherButtonsDoNotTurnTheRig) {
  // At this rate a sweep of 300 pixels would give 30 degrees of yaw if the button counted. The
  // starting pitch of 20 is inside the clamp of 45, so clamping cannot be what changes or keeps
  // it.
  CamController::mouseSensitivity = 60;
  CamController::clampAngle = 45;
  CamController* cam = rig({0, 3, 0}, {20, 10, 0});
  mouseSweep({300, -300}, 0);
  mouseSweep({300, -300}, 1);
  // The starting angles of 20 and 10 must also have been read from the transform, as nothing else
  // here sets rotationX and rotationY.
  EXPECT_NEAR(cam->rotationX, 20.f, 1e-3f);
  EXPECT_NEAR(cam->rotationY, 10.f, 1e-3f);
  expectNear(cam->transform().localEulerAngles(), {20, 10, 0}, 1e-3f);
}

TEST_F(CameraRig, ANetworkedRigOnTheFarSideLooksBackAcrossTheField) {
  // Both networked rigs start with the same yaw, so only the side they stand on tells them apart:
  // at x -3 the yaw becomes 90 + 180 = 270, at x 3 it stays 90. The third rig shares the far
  // position but not the flag, which shows that position alone does not turn a rig.
  CamController* far = rig({-3, 3, 0}, {0, 90, 0});
  far->multiplayer = true;
  CamController* near = rig({3, 3, 0}, {0, 90, 0});
  near->multiplayer = true;
  CamController* single = rig({-3, 3, 0}, {0, 90, 0});
  te.frames(1);
  EXPECT_NEAR(far->rotationY, 270.f, 1e-3f);
  EXPECT_NEAR(near->rotationY, 90.f, 1e-3f);
  EXPECT_NEAR(single->rotationY, 90.f, 1e-3f);
}

// Touch rig --------------------------------------------------------------------

TEST_F(CameraRig, SpreadingTwoFingersMovesTheRigForwardByTheirDistanceTimesTheZoomSpeed) {
  struct Case {
    float from, to, zoomSpeed, travel;
  };
  // The expected travel is (to - from) * zoomSpeed / 200. From 100 to 300 at speed 2 gives 200 * 2
  // / 200 = 2; bringing the fingers together gives a negative distance, so the rig backs off.
  const Case cases[] = {
      {100, 200, 1, 0.5f}, {200, 100, 1, -0.5f}, {100, 300, 2, 2.f}, {100, 200, 0, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " px, zoom speed " << c.zoomSpeed);
    test::TestEngine fresh;
    Input& in = fresh.engine.system<Input>();
    CamController::zoomSpeed = c.zoomSpeed;
    // The object has to be in the scene for the rig to behave as a touch rig; its name is enough,
    // it carries no component.
    fresh.scene().createObject("Mobile");
    SceneObject* o = fresh.scene().createObject("cam");
    o->transform.setLocalPosition({0, 3, 0});
    o->transform.setLocalEulerAngles({0, 90, 0});  // forward is +X
    o->add<CamController>();
    // The same steps as pinch(), written out because that helper feeds the fixture's engine and
    // this case runs in its own.
    in.feedTouch(0, TouchAction::Down, kCentre - glm::vec2(c.from / 2, 0));
    in.feedTouch(1, TouchAction::Down, kCentre + glm::vec2(c.from / 2, 0));
    fresh.frames(1);
    in.feedTouch(0, TouchAction::Move, kCentre - glm::vec2(c.to / 2, 0));
    in.feedTouch(1, TouchAction::Move, kCentre + glm::vec2(c.to / 2, 0));
    fresh.frames(1);
    expectNear(o->transform.position(), {c.travel, 3, 0});
  }
}

TEST_F(CameraRig, ATouchRigIsNotLimited) {
  touchPanel();
  CamController::zoomSpeed = 1;
  // x starts far outside the limit of 5 and z just inside the limit of 8, so the test covers both
  // a rig already out of bounds and one that crosses the edge.
  CamController* cam = rig({12, 3, 7.9f});
  te.frames(2);
  expectNear(cam->transform().position(), {12, 3, 7.9f});
  pinch(100, 300);  // one unit forward, past zLimit
  expectNear(cam->transform().position(), {12, 3, 8.9f});
}

TEST_F(CameraRig, OneFingerTurnsTheRigAtAFifthOfTheMouseRate) {
  touchPanel();
  CamController::mouseSensitivity = 3;
  CamController::clampAngle = 60;
  CamController* cam = rig({0, 3, 0});
  // The clamp of 60 leaves plenty of room for half a degree of pitch, so the expected angle is the
  // plain product.
  swipe({100, -50});
  // 3 × pixels × 1/60 s × 0.2; the finger moving down looks down.
  EXPECT_NEAR(cam->rotationY, 1.f, 1e-4f);
  EXPECT_NEAR(cam->rotationX, 0.5f, 1e-4f);

  // On touch the mouse's middle button does nothing.
  mouseSweep({600, 0}, 2);
  // On a desktop rig this sweep would add 3 degrees: 600 pixels read as 60 units, times
  // sensitivity 3, times 1/60 s.
  EXPECT_NEAR(cam->rotationY, 1.f, 1e-4f);
}

// Touch mode and the panel -------------------------------------------------------

// A battle scene (build index 3) with the deployment on "Manager", a main camera and the rig.
constexpr const char* kBattle = R"({"objects": [
  {"name": "Manager", "components": [{"type": "CharacterManager"}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "cam", "transform": {"position": [0, 3, 0]}, "components": [{"type": "CamController"}]}
]})";

class TouchPanel : public CameraRig {
 protected:
  void SetUp() override {
    // The results are dropped because the calls matter only for their effect: both systems are in
    // the engine before a scene is loaded, so the panel can be brought in and its buttons can
    // receive touches.
    te.engine.system<UiInput>();
    te.engine.system<TouchControls>();
  }
  void battle(const char* scene = kBattle) { te.load(scene, kBattleScene); }
  // Counts root objects by name and skips those already marked destroyed, so a panel on its way
  // out is not taken for a second one.
  int panels() {
    int n = 0;
    for (SceneObject* r : te.engine.scene().roots())
      if (r->name == "Mobile" && !r->destroyed()) ++n;
    return n;
  }
  void play(const std::string& script) {
    InputScript& s = loadInputScriptString(te.engine, script, "test script");
    // Ten seconds of frames is the upper bound, so a script that never finishes fails the check
    // below instead of hanging the run.
    for (int i = 0; i < 600 && !s.finished(); ++i) te.frames(1);
    // A failed ASSERT here leaves only this helper; the calling test goes on and is still reported
    // as failed.
    ASSERT_TRUE(s.finished());
    ASSERT_TRUE(s.errors().empty()) << s.errors().front();
    // The script's last event gets one more frame to take effect before the caller checks
    // anything.
    te.frames(1);
  }
  // Looked up on each call, because loading a battle again replaces the rig and an older pointer
  // would dangle.
  CamController* rigInScene() { return te.scene().find("cam")->get<CamController>(); }
};

TEST_F(TouchPanel, TheFirstTouchBringsThePanelIntoTheBattleAndItStaysForTheRun) {
  battle();
  te.frames(3);
  EXPECT_EQ(panels(), 0) << "desktop controls until a finger shows up";

  input.feedTouch(0, TouchAction::Down, {200, 600});
  te.frames(1);
  ASSERT_EQ(panels(), 1);
  SceneObject* panel = te.scene().find("Mobile");
  EXPECT_NE(panel->get<Mobile>(), nullptr);
  for (const char* name : {"Buttons", "Deploy units button", "Move camera left button", "Move camera right button",
                           "Move camera up button", "Move camera down button"})
    EXPECT_NE(te.scene().find(name), nullptr) << name;
  EXPECT_NE(te.scene().findByPath("/Mobile/Buttons/Switch selection mode button", true), nullptr)
      << "shown only in selection mode";

  input.feedTouch(0, TouchAction::Up, {200, 600});
  te.frames(3);
  EXPECT_EQ(panels(), 1) << "one panel per battle";

  // A restart builds the battle anew; touch mode is remembered. (The new panel may be built
  // where the old one was freed: the handle, not the address, tells them apart.)
  const Ref<SceneObject> first(panel);
  battle();
  te.frames(1);
  EXPECT_EQ(panels(), 1);
  EXPECT_FALSE(first) << "the first battle's panel went with it";
  EXPECT_NE(te.engine.system<TouchControls>().panel(), nullptr);
}

TEST_F(TouchPanel, OnlyTheBattleGetsThePanelAndOnlyWhenItHasNoneOfItsOwn) {
  te.load(R"({"objects": [{"name": "Menu"}]})", 1);
  // The touch happens in a scene with another build index. It brings in no panel there, but it is
  // what the last part of this test relies on.
  input.feedTouch(0, TouchAction::Down, {200, 600});
  te.frames(2);
  EXPECT_EQ(panels(), 0) << "the menus have no touch panel";

  battle(R"({"objects": [{"name": "Mobile", "components": [{"type": "Mobile"}]}]})");
  te.frames(2);
  EXPECT_EQ(panels(), 1) << "the battle's own panel is kept";
  // panel() reports only a panel the system brought in itself, so it stays null beside one that
  // came with the scene.
  EXPECT_EQ(te.engine.system<TouchControls>().panel(), nullptr);

  battle();
  te.frames(1);
  EXPECT_EQ(panels(), 1) << "a touch seen in the menus already counts";
}

TEST_F(TouchPanel, TheTouchOptionBringsThePanelInWithoutATouch) {
  // Set before the battle loads; no touch is fed in this test, so the option is the only thing
  // that can bring the panel in.
  TouchControls::requested = true;
  battle();
  te.frames(1);
  EXPECT_EQ(panels(), 1);
}

TEST_F(TouchPanel, DeployModeFreezesTheCameraAndEndsSelectionMode) {
  TouchControls::requested = true;
  CamController::mouseSensitivity = 3;
  CamController::zoomSpeed = 1;
  battle();
  te.frames(1);
  // Puts the statics in the state selection mode would have left, so that the tap has something to
  // undo.
  CharacterManager::selectionMode = true;
  Mobile::camEnabled = false;  // as selection mode leaves it

  play(R"({"events": [{"frame": 0, "tapOn": "Deploy units button"}]})");
  EXPECT_TRUE(Mobile::deployMode);
  EXPECT_FALSE(CharacterManager::selectionMode) << "deploy mode and selection mode exclude each other";
  EXPECT_FALSE(Mobile::camEnabled);

  CamController* cam = rigInScene();
  const glm::vec3 before = cam->transform().position();
  // Unfrozen, this swipe would turn the rig by 3 * 200 / 60 * 0.2 = 2 degrees and the pinch would
  // move it one unit, so neither check passes for lack of input.
  swipe({200, 0});
  pinch(100, 300);
  EXPECT_FLOAT_EQ(cam->rotationY, 0.f) << "frozen in deploy mode";
  expectNear(cam->transform().position(), before);

  // The same button is a toggle: the second tap leaves deploy mode and gives the camera back,
  // though camEnabled was already false before the first tap.
  play(R"({"events": [{"frame": 0, "tapOn": "Deploy units button"}]})");
  EXPECT_FALSE(Mobile::deployMode);
  EXPECT_TRUE(Mobile::camEnabled);
  // The pinch has to come before the swipe. It moves the rig along its own forward, which is
  // exactly +Z only while the yaw is still zero; after the swipe the travel would lean off by 2
  // degrees.
  pinch(100, 300);
  swipe({200, 0});
  expectNear(cam->transform().position(), before + glm::vec3(0, 0, 1));
  EXPECT_NEAR(cam->rotationY, 2.f, 1e-4f) << "turns again";
}

TEST_F(TouchPanel, HoldingAMoveButtonMovesTheViewUntilReleased) {
  TouchControls::requested = true;
  battle();
  te.frames(1);
  // The rig carries the battle's virtual cameras, so moving it moves the view; the main camera
  // itself is placed by the camera brain every frame.
  Transform& mainCamera = te.scene().find("cam")->transform;

  play(R"({"events": [{"frame": 0, "tapOn": "Move camera right button", "frames": 30}]})");
  // Despite its name, the variable refers to the rig's transform. The value is read after play()
  // has finished, so the button is already released.
  const float x = mainCamera.position().x;
  // 30 frames at 10 units per second make 5 units. The tolerance allows for about two frames more
  // or less, at 0.17 units each, around the press and the release.
  EXPECT_NEAR(x, 5.f, 0.4f) << "half a second at the travel speed";
  EXPECT_NEAR(mainCamera.position().z, 0.f, 1e-4f);
  EXPECT_EQ(te.scene().find("Main Camera")->transform.position(), glm::vec3(0.f));
  te.frames(30);
  EXPECT_FLOAT_EQ(mainCamera.position().x, x) << "released, it stops";
}

TEST_F(TouchPanel, AMoveButtonHiddenWhileHeldLetsGo) {
  TouchControls::requested = true;
  battle();
  te.frames(1);
  auto* mobile = te.scene().find("Mobile")->get<Mobile>();
  SceneObject* left = te.scene().find("Move camera left button");
  auto* hold = left->get<HoldButton>();
  ASSERT_NE(hold, nullptr);
  // Touches are fed in screen pixels, so the button's place is taken from its laid-out screen
  // rectangle, which needs the frame run above.
  const glm::vec2 centre = screenRectOf(*left)->center();
  input.feedTouch(0, TouchAction::Down, centre);
  te.frames(2);
  EXPECT_TRUE(mobile->moveLeft);
  EXPECT_TRUE(hold->isHeld());

  // Hides the parent and not the button itself, and no frame runs before the next check, so the
  // button has to let go within this call.
  te.scene().find("Buttons")->setActive(false);
  EXPECT_FALSE(mobile->moveLeft);
  // The finger lifts after the button is gone. This late release must not bring the movement back.
  input.feedTouch(0, TouchAction::Up, centre);
  te.frames(2);
  EXPECT_FALSE(mobile->moveLeft);
}

// Spectator camera --------------------------------------------------------------

class Spectator : public ::testing::Test {
 protected:
  RunStatics statics;
  test::TestEngine te{7};
  PauseCamera* pause = nullptr;
  VirtualCamera *vcam1 = nullptr, *vcam2 = nullptr;
  std::vector<SceneObject*> knights, enemies;

  void SetUp() override {
    vcam1 = te.scene().createObject("Pause vcam 1")->add<VirtualCamera>();
    vcam2 = te.scene().createObject("Pause vcam 2")->add<VirtualCamera>();
    // Both cameras start hidden, so a test can tell that showing the pause object is what switches
    // them on.
    vcam1->object().setActive(false);
    vcam2->object().setActive(false);
    SceneObject* o = te.scene().createObject("pausecam");
    // Inactive before the component is added, so its start-up waits until a test shows the object,
    // by which time the cameras are assigned.
    o->setActive(false);
    pause = o->add<PauseCamera>();
    pause->vcam1 = vcam1;
    pause->vcam2 = vcam2;
  }
  // The tag is what makes the object a candidate for the spectator camera; the lists exist only so
  // that the tests can recognise and re-tag their own units.
  SceneObject* unit(const char* tag, int i) {
    SceneObject* u = te.scene().createObject(std::string(tag) + " " + std::to_string(i));
    u->setTag(tag);
    (std::string(tag) == "Knight" ? knights : enemies).push_back(u);
    return u;
  }
  /// The camera the last cut went to: the one at the shown priority.
  VirtualCamera* shown() const {
    // Null means that neither camera has the shown priority, as before the first cut.
    if (vcam1->priority == PauseCamera::kShownPriority) return vcam1;
    if (vcam2->priority == PauseCamera::kShownPriority) return vcam2;
    return nullptr;
  }
  bool isUnit(const Ref<SceneObject>& o) const {
    const auto has = [&o](const std::vector<SceneObject*>& side) {
      return std::find(side.begin(), side.end(), o.get()) != side.end();
    };
    return has(knights) || has(enemies);
  }
};

TEST_F(Spectator, CutsOnTheFirstFrameThenEveryThreeAndAHalfToFiveAndAHalfRealSecondsWhilePaused) {
  for (int i = 0; i < 3; ++i) unit("Knight", i);
  for (int i = 0; i < 2; ++i) unit("Enemy", i);
  // Stopped before the object is shown, so the first cut and the waits after it have to run on
  // real time.
  Time::setTimeScale(0);
  pause->object().setActive(true);
  EXPECT_TRUE(vcam1->object().isActive());
  EXPECT_TRUE(vcam2->object().isActive());
  // Showing the object wakes both cameras but does not cut yet; the cut belongs to the first
  // frame.
  EXPECT_EQ(shown(), nullptr);

  te.frames(1);
  ASSERT_EQ(shown(), vcam2) << "the first cut comes on the first frame, to the second camera";
  EXPECT_EQ(vcam1->priority, PauseCamera::kRestingPriority);

  std::vector<double> cutTimes{Time::realTime()};
  VirtualCamera* last = shown();
  std::set<int> intervals;  // in frames
  for (int frame = 0; frame < 60 * 40; ++frame) {
    te.frames(1);
    VirtualCamera* now = shown();
    ASSERT_NE(now, nullptr);
    // Cuts are noticed by the change of camera, which works because each cut goes to the camera
    // not shown at the moment.
    if (now == last) continue;
    // A cut: the other camera steps back, the new one has a fresh lens and a unit to follow.
    const VirtualCamera* other = now == vcam1 ? vcam2 : vcam1;
    EXPECT_EQ(other->priority, PauseCamera::kRestingPriority);
    EXPECT_GE(now->fieldOfView, 30.f);
    EXPECT_LE(now->fieldOfView, 49.f);
    EXPECT_EQ(now->fieldOfView, std::floor(now->fieldOfView)) << "a whole number of degrees";
    EXPECT_TRUE(isUnit(now->follow));
    EXPECT_EQ(now->follow, now->lookAt);
    const double gap = Time::realTime() - cutTimes.back();
    EXPECT_GE(gap, 3.5 - 1e-6);
    // A wait can end only on a frame, so the gap may exceed the drawn time by up to one frame of
    // 1/60 s. The tiny extra term absorbs rounding.
    EXPECT_LE(gap, 5.5 + 1.0 / 60 + 1e-6);
    intervals.insert(int(std::lround(gap * 60)));
    cutTimes.push_back(Time::realTime());
    last = now;
  }
  // Even if each wait took its longest, about 5.52 s, 40 s would hold 7 of them, which makes 8
  // entries with the first cut.
  EXPECT_GE(cutTimes.size(), 8u) << "40 s hold at least 7 cuts after the first";
  EXPECT_GT(intervals.size(), 1u) << "each wait is drawn anew";
  EXPECT_EQ(Time::time(), 0.0) << "all of it while the game stood still";
}

TEST_F(Spectator, HidingItRestsBothCamerasAndEveryShowingOpensWithACut) {
  unit("Enemy", 0);
  pause->object().setActive(true);
  // Two seconds are shorter than the shortest wait of 3.5 s, so only the opening cut has happened
  // when the object is hidden.
  te.run(2);
  pause->object().setActive(false);
  // Checked without running a frame: hiding the object resets the priorities at once.
  EXPECT_EQ(vcam1->priority, PauseCamera::kRestingPriority);
  EXPECT_EQ(vcam2->priority, PauseCamera::kRestingPriority);

  pause->object().setActive(true);
  te.frames(1);
  EXPECT_NE(shown(), nullptr) << "the second pause shows the spectator view at once too";
}

TEST_F(Spectator, SubjectsComeFromBothSidesOrFromTheOnlySideWithUnits) {
  // Only enemies: every cut follows an enemy.
  for (int i = 0; i < 2; ++i) unit("Enemy", i);
  for (int i = 0; i < 50; ++i) {
    // Calls cut() directly on an object that was never shown, which skips the waits and makes
    // hundreds of cuts possible without running frames.
    pause->cut();
    ASSERT_EQ(shown()->follow->tag(), "Enemy");
  }

  // Both sides: every unit of either side comes up, lenses over the whole range.
  for (int i = 0; i < 3; ++i) unit("Knight", i);
  std::set<SceneObject*> seen;
  std::set<int> lenses;
  // There are 20 whole-degree lenses from 30 to 49. With an even draw, 300 cuts would miss a given
  // one about twice in ten million runs, so requiring both ends is reasonable.
  for (int i = 0; i < 300; ++i) {
    pause->cut();
    seen.insert(shown()->follow.get());
    lenses.insert(int(shown()->fieldOfView));
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(*lenses.begin(), 30);
  EXPECT_EQ(*lenses.rbegin(), 49);

  // A dead unit is re-tagged and never chosen; with nobody left the camera keeps its subject.
  for (SceneObject* u : knights) u->setTag("Untagged");
  for (SceneObject* u : enemies) u->setTag("Untagged");
  pause->cut();
  pause->cut();
  VirtualCamera* cam = shown();
  // Two cuts with nobody left bring each camera round once, and two more come back to this one.
  // Its subject is compared over that full round, and it is not null because it was set while
  // there were still units.
  const SceneObject* before = cam->follow.get();
  pause->cut();
  pause->cut();
  EXPECT_EQ(cam->follow.get(), before);
  EXPECT_NE(before, nullptr);
}

class SpectatorAdvert : public test::AdFixture {
 protected:
  PauseCamera* pausecam() {
    SceneObject* o = te.scene().createObject("pausecam");
    o->setActive(false);
    // The virtual cameras are left unset and the scene gets no units here, so the advert request
    // has to work without either.
    return o->add<PauseCamera>();
  }
};

TEST_F(SpectatorAdvert, AsksForAnInterstitialSevenTenthsOfAGameSecondAfterShowing) {
  ready(ADManager::gnhw::EN, 1);
  PauseCamera* p = pausecam();
  p->object().setActive(true);
  // 0.65 s stop just short of the 0.7 s delay and the next 0.1 s pass it, which pins the request
  // down to a window between 0.65 and 0.75 s.
  te.run(0.65f);
  EXPECT_EQ(sdk.count("showInsert"), 0);
  te.run(0.1f);
  EXPECT_EQ(sdk.count("showInsert"), 1);
}

TEST_F(SpectatorAdvert, ThePauseHoldsTheRequestBackUntilTheGameRunsAgain) {
  ready(ADManager::gnhw::EN, 1);
  PauseCamera* p = pausecam();
  Time::setTimeScale(0);
  p->object().setActive(true);
  te.run(3);
  EXPECT_EQ(sdk.count("showInsert"), 0) << "game time, not real time";
  Time::setTimeScale(1);
  // The three paused seconds counted for nothing, so the whole 0.7 s delay still lies ahead once
  // the game runs.
  te.run(0.65f);
  EXPECT_EQ(sdk.count("showInsert"), 0);
  te.run(0.1f);
  EXPECT_EQ(sdk.count("showInsert"), 1);
}

// Small interface components -----------------------------------------------------

TEST(ButtonStatsPanel, ShowsWhileThePointerRestsOnTheButtonAndHidesOnLeaveAndPress) {
  test::TestEngine te;
  Input& input = te.engine.system<Input>();
  te.engine.system<UiInput>();
  SceneObject* canvas = te.scene().createObject("Canvas");
  canvas->add<Canvas>();
  SceneObject* button = te.scene().createObject("Unit button", canvas);
  auto* rt = button->add<UiRect>();
  // Anchored by its corner at the origin with a size of 100 by 100, the button covers 0 to 100 on
  // both axes: {50, 50} lies on it and {500, 500} does not.
  rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.f);
  rt->sizeOffset = {100, 100};
  button->add<Image>();
  button->add<buttonStats>();
  // The component is given no reference to this panel and has to find it by itself, so the child
  // is in place before the first frame.
  SceneObject* stats = te.scene().createObject("Stats", button);

  te.frames(1);
  EXPECT_FALSE(stats->isActive()) << "hidden from the first frame";
  input.feedMouseMove({50, 50});
  te.frames(1);
  EXPECT_TRUE(stats->isActive());
  input.feedMouseMove({500, 500});
  te.frames(1);
  EXPECT_FALSE(stats->isActive());
  input.feedMouseMove({50, 50});
  te.frames(1);
  ASSERT_TRUE(stats->isActive());
  // The pointer has not moved off the button, so only the press can be what hides the panel here.
  input.feedMouseButton(0, true);
  te.frames(1);
  EXPECT_FALSE(stats->isActive()) << "a press hides it";
}

TEST(SimpleRotationSpin, TurnsAboutItsOwnUpAxisAgainstThePositiveYaw) {
  test::TestEngine te;
  SceneObject* o = te.scene().createObject("Coin");
  o->transform.setLocalEulerAngles({0, 0, 90});  // lying on its side: its own up is world -X
  auto* spin = o->add<SimpleRotation>();
  spin->speed = 90;
  te.run(1);
  // A quarter turn the negative way about its own up takes forward (+Z) to its own -X, world -Y.
  expectNear(o->transform.forward(), {0, -1, 0}, 1e-3f);
  // The up axis must stay where it was. A turn about world Y would swing it from -X onto the z
  // axis, so this tells the two kinds of turn apart.
  expectNear(o->transform.up(), {-1, 0, 0}, 1e-3f);
}

}  // namespace
}  // namespace cb
