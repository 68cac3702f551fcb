// Rigid bodies: gravity, forces by mode, drag, collisions moving the transform,
// kinematic bodies, and bodies whose collider comes and goes.

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"
#include "platform/physics/Physics.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step
constexpr float kG = 9.81f;

using test::Near;

// A hundred steps make two seconds of flight. The run without gravity shows that the same code
// then moves the body in a straight line.
TEST(Rigidbody, ProjectileFollowsTheBallisticCurve) {
  for (const bool gravity : {true, false}) {
    SCOPED_TRACE(gravity ? "with gravity" : "without gravity");
    test::TestEngine te;
    SceneObject* shot = test::sphereAt(te.scene(), "Shot", {1, 2, 3}, 0.1f, true);
    Rigidbody* body = test::addBody(shot, 0.5f, gravity);
    const glm::vec3 v0(3, 10, 4);
    body->setVelocity(v0);
    const float g = gravity ? kG : 0.f;
    for (int step = 1; step <= 100; ++step) {
      te.frames(1, kStep);
      // Compares at every tenth step only.
      if (step % 10) continue;
      const float t = step * kStep;
      // The allowed gap grows with time: at t = 2 it is 0.5 * 9.81 * 2 * 0.02, about 0.196, plus
      // 0.001 for rounding. Without gravity only the 0.001 remains.
      const glm::vec3 expected = glm::vec3(1, 2, 3) + v0 * t + glm::vec3(0, -0.5f * g * t * t, 0);
      // A fixed-step integrator lags the exact curve by g·t·step/2 at most.
      EXPECT_THAT(shot->transform.position(), Near(expected, 0.5f * g * t * kStep + 1e-3f)) << "t = " << t;
      // Velocity gains the same g * step each time, so it matches g * t without a lag and needs
      // only a small tolerance.
      EXPECT_THAT(body->velocity(), Near(v0 - glm::vec3(0, g * t, 0), 1e-3f)) << "t = " << t;
    }
  }
}

TEST(Rigidbody, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    const char* what;
    ForceMode mode;
    float atOnce;     // x velocity right after addForce
    float afterStep;  // and after the next physics step, and every later one
  };
  // A 2 kg body, no gravity, pushed with 10 along X.
  const std::vector<Case> cases{
      {"force acts for one step: F/m·dt", ForceMode::Force, 0.f, 10.f / 2.f * kStep},
      {"acceleration for one step: a·dt", ForceMode::Acceleration, 0.f, 10.f * kStep},
      {"impulse at once: J/m", ForceMode::Impulse, 5.f, 5.f},
      {"velocity change at once", ForceMode::VelocityChange, 10.f, 10.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEngine te;
    Rigidbody* body = test::addBody(test::boxAt(te.scene(), "Crate", {0, 5, 0}, {1, 1, 1}), 2.f, false);
    body->addForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(body->velocity().x, c.atOnce, 1e-6f);
    te.frames(1, kStep / 2);  // a frame with no physics step: the force stays due
    EXPECT_NEAR(body->velocity().x, c.atOnce, 1e-6f);
    // The two half frames add up to one step length, so the step runs now and uses the waiting
    // force.
    te.frames(1, kStep / 2);  // the step
    EXPECT_NEAR(body->velocity().x, c.afterStep, 1e-5f);
    // Five more steps must change nothing: a force is used up by the step it acts in.
    te.frames(5, kStep);
    EXPECT_NEAR(body->velocity().x, c.afterStep, 1e-5f) << "the force acted again";
    EXPECT_EQ(body->velocity().y, 0.f);
  }
}

TEST(Rigidbody, ForcesAddUpWithinAStepAndSkipKinematicBodies) {
  test::TestEngine te;
  Rigidbody* body = test::addBody(test::boxAt(te.scene(), "Crate", {0, 5, 0}, {1, 1, 1}), 1.f, false);
  body->addForce({0, 0, 50});
  body->addForce({0, 0, 50});
  te.frames(1, kStep);
  EXPECT_NEAR(body->velocity().z, 100.f * kStep, 1e-5f);

  body->isKinematic = true;
  te.frames(1, kStep);
  const glm::vec3 held = body->transform().position();
  body->addForce({0, 0, 50});
  body->addForce({0, 0, 50}, ForceMode::VelocityChange);
  te.frames(3, kStep);
  EXPECT_EQ(body->velocity(), glm::vec3(0.f));
  EXPECT_EQ(body->transform().position(), held);

  // Simulated again: forces and gravity move it once more.
  body->isKinematic = false;
  body->useGravity = true;
  body->addForce({0, 0, 50});
  te.frames(2, kStep);
  EXPECT_GT(body->velocity().z, 0.f);
  EXPECT_LT(body->velocity().y, 0.f);
  EXPECT_LT(body->transform().position().y, held.y);
}

// Each step divides the velocity by 1 + drag * step. With a drag of 5 that is 1.1, so 10 becomes
// about 9.09 after one step and about 0.085 after fifty. Dividing can never turn the velocity
// round, however large the drag.
TEST(Rigidbody, DragDividesVelocityEachStep) {
  for (const float drag : {0.f, 1.f, 5.f}) {
    SCOPED_TRACE(drag);
    test::TestEngine te;
    Rigidbody* body = test::addBody(test::sphereAt(te.scene(), "Ball", {0, 5, 0}, 0.5f), 1.f, false);
    body->drag = drag;
    body->setVelocity({10, 0, 0});
    te.frames(1, kStep);
    EXPECT_NEAR(body->velocity().x, 10.f / (1.f + drag * kStep), 1e-3f);
    // With the step above this makes fifty, the exponent used below.
    te.frames(49, kStep);
    EXPECT_NEAR(body->velocity().x, 10.f * std::pow(1.f + drag * kStep, -50.f), 1e-3f);
  }
}

TEST(Rigidbody, BodyFallsOntoTheGroundAndMovesItsTransform) {
  test::TestEngine te;
  test::groundAt(te.scene());
  SceneObject* crate = test::boxAt(te.scene(), "Crate", {2, 3, -1}, {1, 1, 1});
  // With this offset the crate rests when its position is at y = 0, not at half its height.
  crate->get<BoxCollider>()->center = {0, 0.5f, 0};  // the object's origin at the box's bottom
  Rigidbody* body = test::addBody(crate);
  // Long enough to fall about 0.44 from y = 3, too short to land, which takes nearly 0.8 seconds.
  te.run(0.3f);
  EXPECT_LT(crate->transform.position().y, 2.7f) << "falling";
  te.run(3.f);
  EXPECT_THAT(crate->transform.position(), Near(glm::vec3(2, 0, -1), 0.05f)) << "resting on the ground";
  EXPECT_THAT(body->velocity(), Near(glm::vec3(0.f), 0.05f));
  // The rotation is still the identity. The absolute value is needed because q and -q are the same
  // rotation.
  EXPECT_NEAR(glm::abs(glm::dot(crate->transform.rotation(), glm::quat(1, 0, 0, 0))), 1.f, 1e-3f);

  // Placed by the game: the body goes there and falls again from there.
  crate->transform.setPosition({10, 4, 10});
  // One step is enough to tell: x must be the new 10, not the old 2, and y must already be a
  // little under 4.
  te.frames(1, kStep);
  EXPECT_NEAR(crate->transform.position().x, 10.f, 1e-4f);
  EXPECT_LT(crate->transform.position().y, 4.f);
  te.run(3.f);
  EXPECT_THAT(crate->transform.position(), Near(glm::vec3(10, 0, 10), 0.05f));
}

// The pusher keeps its default gravity, so a kinematic body that still fell would show in the
// height check. The crate has none, because there is no ground to hold it up.
TEST(Rigidbody, KinematicBodyIsMovedByItsTransformAndPushes) {
  test::TestEngine te;
  SceneObject* pusher = test::boxAt(te.scene(), "Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  Rigidbody* kinematic = test::addBody(pusher);
  kinematic->isKinematic = true;
  SceneObject* crate = test::boxAt(te.scene(), "Crate", {0, 0.5f, 0}, {1, 1, 1});
  test::addBody(crate, 1.f, false);

  for (int i = 0; i < 50; ++i) {
    pusher->transform.setLocalPosition(pusher->transform.localPosition() + glm::vec3(0.1f, 0.f, 0.f));  // 5 m/s
    te.frames(1, kStep);
  }
  // Fifty moves of 0.1 from -3 end at 2.
  EXPECT_NEAR(pusher->transform.position().x, 2.f, 1e-4f) << "gravity and contacts leave it where it is put";
  EXPECT_NEAR(pusher->transform.position().y, 0.5f, 1e-6f);
  // Nobody sets this velocity: it comes from how far the transform moved in each step, 0.1 / 0.02.
  EXPECT_NEAR(kinematic->velocity().x, 5.f, 1e-2f);
  // Both boxes are 1 wide, so a crate just touching the pusher would be at 3. The lower bound
  // leaves room for some overlap in the contact.
  EXPECT_GT(crate->transform.position().x, 2.4f) << "the crate was pushed ahead";
}

// The world works a kinematic body's velocity out on demand while nothing in it could feel it,
// and makes it a body that can push once something could; the figures must be Bullet's either
// way, from the very step a body to push arrives, and a new body starts still where it is put.
TEST(Rigidbody, KinematicVelocityIsTheSameWithOrWithoutABodyToPush) {
  enum class Crate { None, FromTheStart, WhileItWalks };
  for (const Crate crate : {Crate::None, Crate::FromTheStart, Crate::WhileItWalks}) {
    SCOPED_TRACE(crate == Crate::None ? "nothing to push"
                 : crate == Crate::FromTheStart ? "a crate in the world" : "a crate put down while it walks");
    test::TestEngine te;
    SceneObject* walker = test::boxAt(te.scene(), "Walker", {-30, 0.5f, 0}, {1, 1, 1});
    Rigidbody* kinematic = test::addBody(walker);
    kinematic->isKinematic = true;
    auto addCrate = [&] { test::addBody(test::boxAt(te.scene(), "Crate", {30, 0.5f, 0}, {1, 1, 1}), 1.f, false); };
    if (crate == Crate::FromTheStart) addCrate();
    te.frames(1, kStep);
    EXPECT_THAT(kinematic->velocity(), Near(glm::vec3(0.f), 1e-4f)) << "not moving there from the origin";
    EXPECT_THAT(kinematic->angularVelocity(), Near(glm::vec3(0.f), 1e-4f));
    float yaw = 0.f;
    for (int i = 0; i < 10; ++i) {
      yaw += 0.02f;  // 1 rad/s about Y
      walker->transform.setLocalPosition(walker->transform.localPosition() + glm::vec3(0.1f, 0.f, 0.04f));
      walker->transform.setLocalRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
      if (i == 9 && crate == Crate::WhileItWalks) addCrate();
      te.frames(1, kStep);
    }
    EXPECT_THAT(kinematic->velocity(), Near(glm::vec3(5.f, 0.f, 2.f), 1e-2f));
    EXPECT_THAT(kinematic->angularVelocity(), Near(glm::vec3(0.f, 1.f, 0.f), 1e-2f));
    te.frames(1, kStep);  // left where it is
    EXPECT_THAT(kinematic->velocity(), Near(glm::vec3(0.f), 1e-4f));
  }
}

// Colliders on the object and on its children belong to the same body, so their overlap must not
// create contacts. If it did, the cart would be pushed away from its place.
TEST(Rigidbody, BodyIsNotPushedByItsOwnColliders) {
  for (const bool onChild : {false, true}) {
    SCOPED_TRACE(onChild ? "a collider on a child" : "a second collider on the object");
    test::TestEngine te;
    SceneObject* cart = test::boxAt(te.scene(), "Cart", {0, 5, 0}, {2, 1, 1});
    test::addBody(cart, 1.f, false);
    SceneObject* holder = cart;
    if (onChild) {
      holder = te.scene().createObject("Wheel", cart);
      holder->transform.setLocalPosition({0.5f, 0, 0});
    }
    // The ball also sticks out of the box, which is only 0.5 high on each side, so neither shape
    // hides the other.
    holder->add<SphereCollider>()->radius = 0.8f;  // deep inside the cart's box
    te.frames(50, kStep);
    EXPECT_THAT(cart->transform.position(), Near(glm::vec3(0, 5, 0), 1e-4f));
    // Exactly zero, since without gravity or contacts nothing may touch the velocity.
    EXPECT_EQ(cart->get<Rigidbody>()->velocity(), glm::vec3(0.f));
  }
}

// Every leg is ten steps at 5 m/s, so 5 * 10 * 0.02 = 1 unit along X if the motion went on
// undisturbed.
TEST(Rigidbody, BodyKeepsItsMotionWhenItsColliderComesAndGoes) {
  test::TestEngine te;
  SceneObject* shot = te.scene().createObject("Shot");
  shot->transform.setLocalPosition({0, 100, 0});
  Rigidbody* body = test::addBody(shot, 1.f, false);  // a point mass first
  body->setVelocity({5, 0, 0});
  te.frames(10, kStep);
  EXPECT_NEAR(shot->transform.position().x, 1.f, 1e-4f);

  // Added while the body is moving: it must attach to that body at once and leave its speed alone.
  auto* ball = shot->add<SphereCollider>();
  EXPECT_EQ(ball->attachedRigidbody(), body);
  te.frames(10, kStep);
  EXPECT_NEAR(shot->transform.position().x, 2.f, 1e-4f);
  RayHit hit;
  ASSERT_TRUE(Physics::raycast({{2, 100, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object.get(), shot);

  ball->setEnabled(false);
  // The shot is still at x = 2 on this ray, so the miss comes from the disabled collider alone.
  EXPECT_FALSE(Physics::raycast({{2, 100, -10}, {0, 0, 1}}, hit));
  te.frames(10, kStep);
  // Losing its only shape does not stop the body.
  EXPECT_NEAR(shot->transform.position().x, 3.f, 1e-4f);

  body->setEnabled(false);
  te.frames(10, kStep);
  EXPECT_NEAR(shot->transform.position().x, 3.f, 1e-4f) << "a disabled body stays put";
  // Carries on from x = 3 with the old speed, with no new setVelocity.
  body->setEnabled(true);
  te.frames(10, kStep);
  EXPECT_NEAR(shot->transform.position().x, 4.f, 1e-4f) << "and keeps its velocity";
}

}  // namespace
}  // namespace cb
