// Virtual cameras, the brain's choice and blends, and blend lists.

#include <gtest/gtest.h>

#include "platform/camera/ShotList.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraDirector.h"
#include "platform/core/Scene.h"
#include "platform/time/Clock.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// A main camera with a brain, and virtual cameras standing at x = 0, 10, 20, ...
struct Rig {
  // Declared first, so the engine exists before the constructor builds objects in its scene, and
  // the pointers below borrow from it.
  test::TestEngine te;
  Camera* cam = nullptr;
  CameraDirector* brain = nullptr;

  explicit Rig(float defaultBlend = 1.f) {
    SceneObject* o = te.scene().createObject("Main Camera");
    o->setTag("MainCamera");
    cam = o->add<Camera>();
    brain = o->add<CameraDirector>();
    brain->defaultBlend = defaultBlend;
  }
  VirtualCamera* vcam(const std::string& name, float x, int priority, float fov = 60.f, SceneObject* parent = nullptr) {
    SceneObject* o = te.scene().createObject(name, parent);
    // A world position, so a camera placed under a parent still stands at the given x.
    o->transform.setPosition({x, 5, 0});
    auto* v = o->add<VirtualCamera>();
    // Set after the component is already active. That is soon enough, because the tests run a
    // frame before they ask which camera was chosen.
    v->priority = priority;
    v->fieldOfView = fov;
    return v;
  }
  float x() const { return cam->transform().position().x; }
};

TEST(CameraDirector, CutsToTheFirstCameraThenBlendsToAHigherPriorityOverTheBlendTime) {
  Rig r(1.f);
  VirtualCamera* low = r.vcam("Low", 0, 10, 40);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), low);
  EXPECT_FLOAT_EQ(r.x(), 0.f) << "the first camera is cut to";
  EXPECT_FLOAT_EQ(r.cam->fieldOfView, 40.f);

  VirtualCamera* high = r.vcam("High", 10, 20, 80);
  // This frame both picks the new camera and counts toward the blend: with the 29 below it makes
  // 30 frames, or half a second. Halfway, x is 5 and the field of view (40 + 80) / 2 = 60.
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), high);
  EXPECT_TRUE(r.brain->isBlending());
  r.te.frames(29);  // half of the 1 s blend
  EXPECT_NEAR(r.x(), 5.f, 0.05f) << "ease in/out is halfway at half time";
  EXPECT_NEAR(r.cam->fieldOfView, 60.f, 0.5f);
  // Now 59 frames in, one short of the full second; the two frames after this pass the end.
  r.te.frames(29);
  EXPECT_TRUE(r.brain->isBlending()) << "the blend takes its time";
  EXPECT_LT(r.x(), 10.f);
  r.te.frames(2);
  EXPECT_FALSE(r.brain->isBlending());
  EXPECT_FLOAT_EQ(r.x(), 10.f);
  EXPECT_FLOAT_EQ(r.cam->fieldOfView, 80.f);
}

TEST(CameraDirector, ADisabledCameraHandsBackToTheNextHighest) {
  Rig r(0.5f);
  VirtualCamera* a = r.vcam("A", 0, 10);
  VirtualCamera* b = r.vcam("B", 10, 30);
  r.vcam("C", 20, 5);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), b);
  // Hiding the object takes its camera out of the choice, which leaves A at 10 ahead of C at 5.
  b->object().setActive(false);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), a);
  EXPECT_GT(r.x(), 9.f) << "the hand-back blends from the view on screen";
  r.te.run(0.5f);
  EXPECT_FLOAT_EQ(r.x(), 0.f);
  // Lowering a priority below another's hands over the same way.
  a->priority = 1;
  // A now has 1 against C's 5, so C takes over; 0.6 s leaves room for the 0.5 s blend to finish.
  r.te.run(0.6f);
  EXPECT_FLOAT_EQ(r.x(), 20.f);
}

TEST(CameraDirector, OnATieTheMostRecentlyActivatedWins) {
  Rig r(0.f);
  VirtualCamera* a = r.vcam("A", 0, 20);
  VirtualCamera* b = r.vcam("B", 10, 20);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), b);
  // Switching off and on again makes A the most recently activated, which reverses the tie.
  a->setEnabled(false);
  a->setEnabled(true);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), a);
  EXPECT_FLOAT_EQ(r.x(), 0.f) << "a blend time of 0 cuts";
  b->priority = 20;  // setting a priority is not an activation
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), a);
}

TEST(CameraDirector, AnInterruptedBlendGoesOnFromWhereItGotTo) {
  Rig r(1.f);
  r.vcam("A", 0, 10);
  r.te.frames(1);
  VirtualCamera* b = r.vcam("B", 10, 20);
  r.te.run(0.5f);
  // Somewhere between A at 0 and B at 10, and the value the next blend has to start from. Starting
  // from either camera's own position would jump by about 5 units.
  const float midway = r.x();
  b->object().setActive(false);
  r.te.frames(1);
  EXPECT_NEAR(r.x(), midway, 0.05f) << "no jump when the blend target goes away";
}

TEST(CameraDirector, BlendsOnUnscaledTimeWhileThePauseStopsGameTime) {
  for (const bool ignoreTimeScale : {false, true}) {
    Rig r(1.f);
    r.brain->ignoreTimeScale = ignoreTimeScale;
    r.vcam("A", 0, 10);
    r.te.frames(1);
    Time::setTimeScale(0.f);
    // Added once time has stopped, so the whole blend falls within the pause.
    r.vcam("Spectator", 10, 25);
    // Longer than the 1 s blend, so on unscaled time it is over.
    r.te.run(1.1f);
    if (ignoreTimeScale) {
      EXPECT_FLOAT_EQ(r.x(), 10.f);
    } else {
      EXPECT_FLOAT_EQ(r.x(), 0.f) << "a scaled blend stands still at time scale 0";
    }
  }
}

TEST(VirtualCamera, FollowsAndLooksAtItsTargets) {
  Rig r(0.f);
  SceneObject* unit = r.te.scene().createObject("Unit");
  unit->transform.setPosition({4, 0, 4});
  unit->transform.setEulerAngles({0, 90, 0});  // facing +X
  VirtualCamera* v = r.vcam("Follow", 0, 10);
  v->follow = Ref<SceneObject>(unit);
  v->lookAt = Ref<SceneObject>(unit);
  // In world space this adds directly: (4, 0, 4) gives (4, 3, -6). With the target's yaw of 90
  // degrees, 10 behind means 10 toward -X, which gives (-6, 3, 4).
  v->followOffset = {0, 3, -10};

  struct Case {
    FollowSpace space;
    glm::vec3 expected;
  };
  for (const Case& c : {Case{FollowSpace::World, {4, 3, -6}}, Case{FollowSpace::TargetYaw, {-6, 3, 4}}}) {
    v->followSpace = c.space;
    r.te.frames(1);
    const glm::vec3 p = r.cam->transform().position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    const glm::vec3 toUnit = glm::normalize(unit->transform.position() - p);
    // A dot product of 0.9999 allows an error of less than one degree.
    EXPECT_GT(glm::dot(r.cam->transform().forward(), toUnit), 0.9999f) << "looks at the unit";
  }
  // The unit moves; the camera keeps up the same frame.
  unit->transform.setPosition({14, 0, 4});
  r.te.frames(1);
  // The last case left the follow space at TargetYaw, so the camera stands 10 behind the unit
  // along X: 14 - 10 = 4.
  EXPECT_NEAR(r.x(), 4.f, 1e-4f);
}

// A blend list of three cameras under the list's object.
struct ListRig : Rig {
  ShotList* list = nullptr;
  // The base is given a default blend of 0, so the director cuts to and from the list and the
  // blends seen in x are the list's own.
  ListRig(bool loop) : Rig(0.f) {
    SceneObject* o = te.scene().createObject("Blend list");
    // Inactive while it is built, so the list starts playing when a test activates it. Its shots
    // are children and wake with it.
    o->setActive(false);
    list = o->add<ShotList>();
    list->priority = 50;
    list->loop = loop;
    VirtualCamera* a = vcam("Shot A", 0, 10, 60, o);
    VirtualCamera* b = vcam("Shot B", 10, 10, 60, o);
    VirtualCamera* c = vcam("Shot C", 20, 10, 60, o);
    // Each step holds its camera, the hold, and the blend into that camera. The first step's 5 s
    // therefore matters only when the list loops; the last step's 0 makes a cut.
    list->steps = {{Ref<VirtualCamera>(a), 1.f, 5.f}, {Ref<VirtualCamera>(b), 1.f, 1.f}, {Ref<VirtualCamera>(c), 1.f, 0.f}};
    // Outranks the shots at 10 but not the list at 50, so it shows whenever the list is hidden.
    vcam("Deployment view", 100, 20);
  }
};

TEST(ShotList, HoldsAndBlendsItsCamerasInSequence) {
  ListRig r(false);
  r.te.frames(1);
  EXPECT_FLOAT_EQ(r.x(), 100.f);
  r.list->object().setActive(true);
  r.te.frames(1);
  EXPECT_EQ(r.brain->activeCamera(), r.list) << "the list competes with its own priority, its shots do not";

  struct Check {
    float at;  // seconds since the list was enabled
    int step;
    float x;
    float tol;
  };
  const Check checks[] = {
      {0.5f, 0, 0.f, 0.f},    // holding the first shot (its blend is not used on the way in)
      {1.5f, 1, 5.f, 0.1f},   // halfway through the 1 s blend into the second
      {2.5f, 1, 10.f, 0.f},   // holding the second
      {3.1f, 2, 20.f, 0.f},   // the third is cut to
      {10.f, 2, 20.f, 0.f},   // played once: stays on the last
  };
  float elapsed = 0.f;
  for (const Check& c : checks) {
    // Runs only the time since the previous check: from 1.5 s to 2.5 s that is one more second.
    r.te.run(c.at - elapsed);
    elapsed = c.at;
    // The step moves on when the blend into a camera begins, not when it ends: at 1.5 s it is
    // already 1 while x is still halfway.
    EXPECT_EQ(r.list->currentStep(), c.step) << "at " << c.at << " s";
    EXPECT_NEAR(r.x(), c.x, c.tol) << "at " << c.at << " s";
  }

  // Hidden, the list hands back to the deployment view.
  r.list->object().setActive(false);
  r.te.frames(1);
  EXPECT_FLOAT_EQ(r.x(), 100.f);
}

TEST(ShotList, LoopingBlendsFromTheLastBackIntoTheFirst) {
  ListRig r(true);
  r.list->object().setActive(true);
  r.te.frames(1);
  r.te.run(4.f + 2.5f);  // through the first pass (1 + 2 + 1 s), then halfway into the 5 s blend back
  EXPECT_EQ(r.list->currentStep(), 0);
  EXPECT_TRUE(r.list->isBlending());
  // Halfway between the third shot at 20 and the first at 0.
  EXPECT_NEAR(r.x(), 10.f, 0.2f);
  // Reaches 10.5 s in all: the blend back ends at 9 s, the first shot holds until 10 s, and the
  // blend into the second is under way.
  r.te.run(4.f);
  EXPECT_EQ(r.list->currentStep(), 1) << "second time round";
}

TEST(ShotList, LoadsFromASceneFile) {
  test::TestEngine te;
  // The steps name their cameras by path from the root, and those objects come later in the file
  // as the list's own children.
  te.load(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera",
     "components": [{"type": "Camera"}, {"type": "CameraDirector", "defaultBlend": 0}]},
    {"name": "Blendlist", "components": [{"type": "ShotList", "priority": 30,
       "steps": [{"camera": "@/Blendlist/A", "hold": 1}, {"camera": "@/Blendlist/B", "hold": 1, "blend": 0}]}],
     "children": [
       {"name": "A", "transform": {"position": [1, 2, 3]}, "components": [{"type": "VirtualCamera", "fieldOfView": 30}]},
       {"name": "B", "transform": {"position": [7, 2, 3]},
        "components": [{"type": "VirtualCamera", "followSpace": "world"}]}]}
  ]})");
  te.frames(2);
  EXPECT_FLOAT_EQ(Camera::main()->transform().position().x, 1.f);
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 30.f);
  // Passes the 1 s hold of the first shot; the second has a blend of 0, so its position is reached
  // at once.
  te.run(1.1f);
  EXPECT_FLOAT_EQ(Camera::main()->transform().position().x, 7.f);

  // An unknown follow space is refused at load and does not fall back to a default.
  EXPECT_THROW(te.load(R"({"objects": [{"name": "V", "components": [
                   {"type": "VirtualCamera", "followSpace": "behind"}]}]})"),
               SceneError);
}

}  // namespace
}  // namespace cb
