// Interface animations: a state's scale and tint curves move the element on screen while the state
// plays (its rectangle grows and shrinks back, its colour flashes), and everything returns to the
// content's own size and colour afterwards; bad curves are refused with the path at fault.

#include <string>

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// The given state must be named "Pop", since both transitions refer to that name. The one leading
// to it has no "from", so it can be taken from either state.
std::string card(const std::string& state) {
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
    "children": [{"name": "Card", "components": [
      {"type": "UiRect", "sizeOffset": [100, 100]},
      {"type": "Image", "color": [0.5, 0.4, 0.2, 0.5]},
      {"type": "Animator", "unscaledTime": true, "controller": {"parameters": {"Pop": "trigger"},
        "states": [{"name": "Idle", "length": 1.0}, )" + state + R"(],
        "transitions": [{"to": "Pop", "conditions": [{"parameter": "Pop"}], "canTransitionToSelf": true},
                        {"from": "Pop", "to": "Idle", "exitTime": 1.0}]}}]}]}]})";
}

// A key starts with its time as a fraction of the clip, followed by the scale or by the four
// colour factors. The peak at 0.5 comes 0.2 s in, where the image's red of 0.5 is doubled to 1.0.
const char* kPop = R"({"name": "Pop", "length": 0.4, "loop": false,
  "scale": [[0, 1], [0.5, 1.5], [1, 1]], "tint": [[0, 1, 1, 1, 1], [0.5, 2, 2, 2, 1.5], [1, 1, 1, 1, 1]]})";

TEST(InterfaceAnimation, APopGrowsTheElementAndBrightensItThenPutsItBack) {
  test::TestEngine te;
  te.load(card(kPop));
  SceneObject* o = te.scene().find("Canvas/Card");
  ASSERT_NE(o, nullptr);
  te.frames(1);
  const float width = screenRectOf(*o)->width;
  const glm::vec4 color = o->get<Image>()->color;
  ASSERT_GT(width, 0.f);

  o->get<Animator>()->setTrigger("Pop");
  float widest = width, brightest = color.r;
  // The pop takes 0.4 s, which leaves about 0.1 s for the exit at 1.0 to lead back to Idle.
  for (int i = 0; i < 30; ++i) {  // half a second: the whole pop and back
    te.frames(1);
    widest = std::max(widest, screenRectOf(*o)->width);
    brightest = std::max(brightest, o->get<Image>()->color.r);
  }
  EXPECT_NEAR(widest, width * 1.5f, width * 0.05f) << "the element is drawn half as large again at the peak";
  EXPECT_NEAR(brightest, 1.f, 0.02f) << "0.5 doubled, and held at full brightness";
  EXPECT_EQ(o->get<Animator>()->currentStateName(), "Idle");
  EXPECT_NEAR(screenRectOf(*o)->width, width, 0.01f);
  // Exact equality: the colour has to come back as it was, without rounding left over from the
  // tint.
  EXPECT_EQ(o->get<Image>()->color, color) << "back to the content's own colour";
}

TEST(InterfaceAnimation, HidingAnElementMidPopLeavesItAtItsOwnSize) {
  test::TestEngine te;
  te.load(card(kPop));
  SceneObject* o = te.scene().find("Canvas/Card");
  te.frames(1);
  const float width = screenRectOf(*o)->width;
  o->get<Animator>()->setTrigger("Pop");
  // 10 frames are 0.167 s, or 0.42 of the clip, where the scale is about 1.4: clearly grown and
  // still before the peak.
  te.frames(10);
  ASSERT_GT(screenRectOf(*o)->width, width * 1.2f);
  o->setActive(false);
  o->setActive(true);
  // No frame has run since the object was shown again, so the toggle alone must undo the scale.
  EXPECT_NEAR(screenRectOf(*o)->width, width, 0.01f);
}

TEST(InterfaceAnimation, BadCurvesAreRefusedWithThePathAtFault) {
  struct Case {
    const char* state;
    const char* where;
  };
  // In order: a key time above 1, a time earlier than the one before it, a tint key with too few
  // numbers, and an empty curve. "/scale/1/0" points at the time of the second key, while
  // "/tint/0" points at the whole first key.
  for (const Case& c : {Case{R"({"name": "Pop", "scale": [[0, 1], [2, 1]]})", "/scale/1/0"},
                        Case{R"({"name": "Pop", "scale": [[0.5, 1], [0.2, 1]]})", "/scale/1/0"},
                        Case{R"({"name": "Pop", "tint": [[0, 1, 1]]})", "/tint/0"},
                        Case{R"({"name": "Pop", "scale": []})", "/scale"}}) {
    test::TestEngine te;
    try {
      te.load(card(c.state));
      ADD_FAILURE() << c.state << " was accepted";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace cb
