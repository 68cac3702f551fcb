// Keys, mouse, touches and axes as the frame sees them.

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Events are fed through `in`, a call to frame() turns them into that frame's state, and the
// static Input functions read it. Feeding without a frame() in between merges the events into one
// frame.
struct InputFixture : ::testing::Test {
  test::TestEngine te;
  // Refers into the engine owned by `te`, so it must stay declared after it.
  Input& in = te.engine.system<Input>();
  void frame() { te.frames(1); }
};

TEST_F(InputFixture, KeyIsDownOnItsFirstFrameHeldUntilReleasedAndUpOnTheFrameAfter) {
  in.feedKey(Key::W, true);
  frame();
  EXPECT_TRUE(Input::keyPressed(Key::W));
  EXPECT_TRUE(Input::keyHeld(Key::W));
  EXPECT_FALSE(Input::keyReleased(Key::W));
  frame();
  EXPECT_FALSE(Input::keyPressed(Key::W)) << "down lasts one frame";
  EXPECT_TRUE(Input::keyHeld(Key::W));
  in.feedKey(Key::W, true);  // key repeat from the window is not a new press
  frame();
  EXPECT_FALSE(Input::keyPressed(Key::W));
  in.feedKey(Key::W, false);
  frame();
  // On the release frame "released" is already true and "held" already false; the two do not
  // overlap as "pressed" and "held" do.
  EXPECT_TRUE(Input::keyReleased(Key::W));
  EXPECT_FALSE(Input::keyHeld(Key::W));
  frame();
  EXPECT_FALSE(Input::keyReleased(Key::W));
}

// Both edges have to survive although the key's final state is up. Comparing only the state at
// each frame would lose such a quick press.
TEST_F(InputFixture, KeyPressedAndReleasedBetweenFramesIsDownAndUpButNotHeld) {
  in.feedKey(Key::Space, true);
  in.feedKey(Key::Space, false);
  frame();
  EXPECT_TRUE(Input::keyPressed(Key::Space));
  EXPECT_TRUE(Input::keyReleased(Key::Space));
  EXPECT_FALSE(Input::keyHeld(Key::Space));
}

TEST_F(InputFixture, KeyAxesMoveAtTheirSensitivityFallBackAndSnap) {
  in.feedKey(Key::D, true);
  frame();
  EXPECT_FLOAT_EQ(Input::axisRaw("Horizontal"), 1.f);
  EXPECT_NEAR(Input::axis("Horizontal"), 3.f / 60.f, 1e-5) << "3 units per second toward the key";
  // At 0.05 a frame, 31 frames would reach 1.55 without the clamp.
  te.frames(30);
  EXPECT_FLOAT_EQ(Input::axis("Horizontal"), 1.f) << "clamped at 1";

  // Pressing the opposite key too cancels; releasing D leaves A, and the value snaps through 0.
  in.feedKey(Key::A, true);
  frame();
  // The raw axis is the plain sum of the keys, +1 and -1, while the smoothed one only starts to
  // fall, from 1 to 0.95.
  EXPECT_FLOAT_EQ(Input::axisRaw("Horizontal"), 0.f);
  EXPECT_NEAR(Input::axis("Horizontal"), 1.f - 3.f / 60.f, 1e-5) << "falls back at gravity 3";
  in.feedKey(Key::D, false);
  frame();
  EXPECT_FLOAT_EQ(Input::axisRaw("Horizontal"), -1.f);
  // The value was 0.95 and the direction is now opposite, so it restarts from 0 and takes one step
  // to -0.05. Without the snap it would read 0.9.
  EXPECT_NEAR(Input::axis("Horizontal"), -3.f / 60.f, 1e-5) << "snapped to 0 first";

  // The arrow keys drive the same axes.
  in.feedKey(Key::A, false);
  in.feedKey(Key::UpArrow, true);
  frame();
  EXPECT_FLOAT_EQ(Input::axisRaw("Vertical"), 1.f);
  EXPECT_FLOAT_EQ(Input::axisRaw("Horizontal"), 0.f);
}

TEST_F(InputFixture, MouseAxesFollowThePointerMovementOfTheFrame) {
  // Sets a known starting point, so that the next frame's movement can be computed.
  in.feedMouseMove({100, 100});
  frame();
  in.feedMouseMove({110, 95});
  in.feedMouseMove({130, 90});  // several moves in a frame add up
  in.feedScroll({0, 2});
  frame();
  EXPECT_EQ(Input::mousePosition(), glm::vec2(130, 90));
  EXPECT_FLOAT_EQ(Input::axis("Mouse X"), 3.f) << "30 pixels at 0.1 per pixel";
  // The moves of -5 and -5 add up to -10 pixels, at 0.1 per pixel. The raw axis gives the same
  // value because pointer movement is not smoothed.
  EXPECT_FLOAT_EQ(Input::axis("Mouse Y"), -1.f);
  EXPECT_FLOAT_EQ(Input::axisRaw("Mouse Y"), -1.f);
  EXPECT_FLOAT_EQ(Input::axis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 2));
  frame();
  EXPECT_FLOAT_EQ(Input::axis("Mouse X"), 0.f) << "no movement, no axis";
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0));
}

TEST_F(InputFixture, MouseButtonsHaveDownHeldAndUp) {
  in.feedMouseButton(2, true);
  frame();
  EXPECT_TRUE(Input::mousePressed(2));
  EXPECT_TRUE(Input::mouseHeld(2));
  EXPECT_FALSE(Input::mouseHeld(0));
  in.feedMouseButton(2, false);
  frame();
  EXPECT_TRUE(Input::mouseReleased(2));
  EXPECT_FALSE(Input::mouseHeld(2));
  EXPECT_TRUE(in.mousePresent());
}

// Follows two fingers through their phases. Deltas are measured from the position at the previous
// frame, not from the previous event.
TEST_F(InputFixture, TouchesReportPositionDeltaAndPhaseFrameByFrame) {
  in.feedTouch(3, TouchAction::Down, {10, 10});
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touchAt(0).fingerId, 3);
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::touchAt(0).deltaPosition, glm::vec2(0));

  in.feedTouch(3, TouchAction::Move, {12, 14});
  in.feedTouch(3, TouchAction::Move, {15, 20});
  in.feedTouch(7, TouchAction::Down, {300, 300});
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::touchAt(0).deltaPosition, glm::vec2(5, 10)) << "the frame's whole movement";
  EXPECT_EQ(Input::touchAt(1).fingerId, 7) << "listed in the order they began";
  EXPECT_EQ(Input::touchAt(1).phase, TouchPhase::Began);

  // With no event fed, a finger that is still down stays listed, with a zero delta.
  frame();
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::touchAt(0).deltaPosition, glm::vec2(0));

  in.feedTouch(3, TouchAction::Up, {18, 20});
  in.feedTouch(7, TouchAction::Cancel, {300, 300});
  frame();
  ASSERT_EQ(Input::touchCount(), 2) << "an ended touch is listed once more";
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Ended);
  // The release carries a position of its own, and the step from (15, 20) to (18, 20) still counts
  // as movement.
  EXPECT_EQ(Input::touchAt(0).deltaPosition, glm::vec2(3, 0));
  EXPECT_EQ(Input::touchAt(1).phase, TouchPhase::Canceled);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // Indices are valid only below touchCount(), which is 0 again here.
  EXPECT_THROW(Input::touchAt(0), std::out_of_range);
}

// A touch has a single phase per frame, so unlike a key, which can be down and up in the same
// frame, its end is held back until the next one. The simulated mouse button follows the same two
// frames.
TEST_F(InputFixture, ATapBetweenTwoFramesBeginsOnOneAndEndsOnTheNext) {
  in.feedTouch(0, TouchAction::Down, {50, 60});
  in.feedTouch(0, TouchAction::Up, {50, 60});
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::mousePressed(0)) << "the first finger drives the mouse";
  EXPECT_EQ(Input::mousePosition(), glm::vec2(50, 60));
  EXPECT_FLOAT_EQ(Input::axis("Mouse X"), 0.f) << "jumping to the finger is no pointer movement";
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touchAt(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::mouseReleased(0));
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(in.mousePresent()) << "a simulated mouse is no real one";
}

// Backspace and Return arrive as key events but join the text as "\b" and "\n", in the order they
// were fed among the typed pieces. The string covers one frame only.
TEST_F(InputFixture, TypedTextAndEditingKeysShowInTheInputString) {
  in.feedText("Ab");
  in.feedKey(Key::Backspace, true);
  in.feedText("好");
  in.feedKey(Key::Return, true);
  frame();
  EXPECT_EQ(Input::inputString(), "Ab\b好\n");
  frame();
  EXPECT_EQ(Input::inputString(), "");
}

// The name lacks a "t", so it matches no axis. The result is 0, with no exception, unlike a bad
// touch index.
TEST_F(InputFixture, AnUnknownAxisReadsZero) {
  frame();
  EXPECT_FLOAT_EQ(Input::axis("Horizonal"), 0.f);
  EXPECT_FLOAT_EQ(Input::axisRaw("Horizonal"), 0.f);
}

}  // namespace
}  // namespace cb
