// The main camera: screen and world points, rays, and the OpenGL matrices.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/scene/FieldCodec.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Places a camera in several poses and checks that its conversions agree with one another: pixel
// to world and back, the ray through a pixel, and the projection and view matrices. The pose tests
// share a fixture that builds a tagged camera from the parameter before each test. Screen points
// carry the depth along the camera's forward axis in z, which lets one point be compared through
// every route. The last tests use plain engines to cover screen orientation, the choice of main
// camera and the check on loading.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct Pose {
  glm::vec3 position;
  glm::vec3 euler;  // degrees
  float fov;
};

class CameraPoses : public ::testing::TestWithParam<Pose> {
 protected:
  // Owns the scene and so the camera; cam is only a borrowed pointer into it.
  test::TestEngine te;
  Camera* cam = nullptr;
  void SetUp() override {
    SceneObject* o = te.scene().createObject("Main Camera");
    o->setTag("MainCamera");
    o->transform.setLocalPosition(GetParam().position);
    o->transform.setLocalEulerAngles(GetParam().euler);
    cam = o->add<Camera>();
    cam->fieldOfView = GetParam().fov;
  }
};

TEST_P(CameraPoses, ScreenAndWorldPointsConvertBackAndForth) {
  // The centre, two opposite corners and an off-centre pixel, at depths from 0.5 to 50.
  for (const glm::vec3 screen : {glm::vec3(640, 360, 10), glm::vec3(0, 0, 5), glm::vec3(1280, 720, 50),
                                 glm::vec3(100, 650, 0.5f)}) {
    const glm::vec3 world = cam->screenToWorldPoint(screen);
    expectNear(cam->worldToScreen(world), screen, 1e-2f, "screen -> world -> screen");
  }
  for (const glm::vec3 world : {glm::vec3(3, 1, 20), glm::vec3(-4, 2, 8), glm::vec3(0, -1, 30)}) {
    const glm::vec3 screen = cam->worldToScreen(world);
    // The third pose is turned by 200 degrees, so (3, 1, 20) lies some 10 units behind it.
    if (screen.z <= 0) continue;  // behind this pose
    expectNear(cam->screenToWorldPoint(screen), world, 1e-3f, "world -> screen -> world");
  }
}

TEST_P(CameraPoses, RayThroughAPixelPassesThroughTheWorldPointShownThere) {
  const glm::vec3 world = cam->screenToWorldPoint({200, 500, 25});
  const Ray ray = cam->rayThroughScreen({200, 500});
  EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
  // How far along the ray the point nearest to world lies. This holds only for a direction of unit
  // length, hence the check before it; any sideways miss is left for the comparison below.
  const float along = glm::dot(world - ray.origin, ray.direction);
  expectNear(ray.at(along), world, 1e-3f, "ray misses the point shown at its pixel");
  // The ray starts on the near plane.
  EXPECT_NEAR(glm::dot(ray.origin - cam->transform().position(), cam->transform().forward()), cam->nearClipPlane,
              1e-4f);
}

TEST_P(CameraPoses, RayThroughTheScreenCentreGoesAlongForward) {
  const Ray ray = cam->rayThroughScreen({Screen::width() / 2.f, Screen::height() / 2.f});
  expectNear(ray.direction, cam->transform().forward(), 1e-5f, "centre ray");
}

TEST_P(CameraPoses, OpenGlMatricesPutPointsWhereWorldToScreenDoes) {
  const glm::mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
  for (const glm::vec3 screen : {glm::vec3(640, 360, 10), glm::vec3(10, 700, 40), glm::vec3(1200, 30, 3)}) {
    // With a perspective projection w is the depth in front of the camera, so it must be positive
    // before the division below means anything.
    const glm::vec4 clip = viewProj * glm::vec4(cam->screenToWorldPoint(screen), 1.f);
    ASSERT_GT(clip.w, 0.f) << "a point in front of the camera must have positive w";
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..width: 0 lands on pixel 640 of 1280. Screen y grows upward as the OpenGL y
    // does, so the next line needs no flip.
    EXPECT_NEAR((ndc.x + 1) * 0.5f * Screen::width(), screen.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * Screen::height(), screen.y, 1e-2f);
    // Strictly inside the clip range, as these depths lie between the near and far planes.
    EXPECT_GT(ndc.z, -1.f);
    EXPECT_LT(ndc.z, 1.f);
  }
  // Eye space looks down -Z: a point ahead of the camera has negative eye z.
  const glm::vec4 eye = cam->viewMatrix() * glm::vec4(cam->transform().position() + cam->transform().forward() * 5.f, 1);
  EXPECT_NEAR(eye.z, -5.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraPoses,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}, 60}, Pose{{10, 25, -30}, {40, 30, 0}, 45},
                                           Pose{{-5, 3, 12}, {-10, 200, 5}, 90}));

TEST(Camera, ScreenPointsFollowTheScreenOriginAtTheBottomLeft) {
  test::TestEngine te;
  Camera* cam = te.scene().createObject("Cam")->add<Camera>();
  // An unmoved camera looks along +Z, so the z of this point is also its depth.
  const glm::vec3 aboveRight = cam->worldToScreen({1, 1, 10});
  EXPECT_GT(aboveRight.x, 640.f) << "+X is right";
  EXPECT_GT(aboveRight.y, 360.f) << "+Y is up, and screen y grows upward";
  EXPECT_FLOAT_EQ(aboveRight.z, 10.f);
  EXPECT_LT(cam->worldToScreen({0, 0, -4}).z, 0.f) << "behind the camera";
  // The aspect follows the screen.
  Screen::setSize(800, 800);
  // Read straight after the resize, with no frame run, so the aspect has to come from the current
  // screen size.
  EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  test::TestEngine te;
  EXPECT_EQ(Camera::main(), nullptr);
  // Created first, so a choice that ignored the tag would return this one.
  te.scene().createObject("Untagged camera")->add<Camera>();
  SceneObject* a = te.scene().createObject("A");
  a->setTag("MainCamera");
  Camera* ca = a->add<Camera>();
  SceneObject* b = te.scene().createObject("B");
  b->setTag("MainCamera");
  Camera* cb = b->add<Camera>();
  EXPECT_EQ(Camera::main(), ca);
  ca->setEnabled(false);
  EXPECT_EQ(Camera::main(), cb);
  // Enabled again first, so that the next check rests on the inactive object alone.
  ca->setEnabled(true);
  a->setActive(false);
  EXPECT_EQ(Camera::main(), cb);
}

TEST(Camera, SceneFileRejectsAFieldOfViewOutOfRange) {
  test::TestEngine te;
  // A bad value fails the whole load with an exception; the same engine then loads a valid file.
  EXPECT_THROW(te.load(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 0}]}]})"),
               SceneError);
  te.load(R"({"objects": [{"name": "Cam", "tag": "MainCamera",
                           "components": [{"type": "Camera", "fieldOfView": 35, "farClipPlane": 500}]}]})");
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 35.f);
}

}  // namespace
}  // namespace cb
