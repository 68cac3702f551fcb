// Buttons show the pointer: under it a button's graphic lights up, pressed it darkens, and it comes
// back when the pointer leaves; a button without a named target graphic tints its own.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "ui/UiTestSupport.h"

namespace cb {
namespace {

TEST(ButtonLook, HoverLightsAButtonUpAndPressingDarkensIt) {
  test::UiScene ui;
  ui.events();
  SceneObject* o = ui.element("Fight button", {100, 100, 200, 80});
  auto* button = o->add<Button>();
  ui.frames(1);
  ASSERT_EQ(button->tinted(), o->get<Image>()) << "no target named: its own graphic";
  const glm::vec4 normal = button->tint();

  ui.pointAt({150, 140});
  EXPECT_EQ(button->state(), SelectionState::Highlighted);
  const glm::vec4 hover = button->tint();
  EXPECT_GT(hover.r, normal.r) << "lighter under the pointer";

  ui.press({150, 140});
  EXPECT_EQ(button->state(), SelectionState::Pressed);
  EXPECT_LT(button->tint().r, normal.r) << "darker while held";

  ui.release({150, 140});
  ui.pointAt({600, 600});
  EXPECT_NE(button->state(), SelectionState::Highlighted);
  EXPECT_NE(button->state(), SelectionState::Pressed);

  // A named target takes the tint instead.
  SceneObject* other = ui.element("Label", {400, 100, 50, 50});
  button->tintTarget = other->get<Image>();
  EXPECT_EQ(button->tinted(), other->get<Image>());
}

}  // namespace
}  // namespace cb
