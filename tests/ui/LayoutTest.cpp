// Rect transforms on the reference canvas, scaled to the screen.

#include <gtest/gtest.h>

#include "platform/ui/GUI.h"
#include "platform/ui/GuiDrawList.h"
#include "ui/UiTestSupport.h"

namespace cb {
namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.width, w, 1e-3);
  EXPECT_NEAR(r.height, h, 1e-3);
}

struct ScreenCase {
  int width, height;
  float match;
  float pixelsPerUnit;
};

class LayoutOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LayoutOnScreen, ElementsScaleFromTheReferenceCanvasToTheScreen) {
  const ScreenCase c = GetParam();
  test::UiScene ui;
  ui.engine.setScreenSize(c.width, c.height);
  auto* canvas = ui.canvas->get<Canvas>();
  canvas->matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas->pixelsPerUnit(), c.pixelsPerUnit, 1e-4);
  const float k = c.pixelsPerUnit;

  // A 200 × 100 box pivoted at its centre, anchored to the centre, moved by (100, 50).
  SceneObject* box = ui.scene().createObject("Box", ui.canvas);
  auto* rt = box->add<UiRect>();
  rt->offset = {100, 50};
  rt->sizeOffset = {200, 100};
  expectRect(rt->screenRect(), c.width / 2.f + (100 - 100) * k, c.height / 2.f + (50 - 50) * k, 200 * k, 100 * k);

  // A bar stretched along the top edge, 20 units in from each side, 40 high.
  SceneObject* bar = ui.scene().createObject("Bar", ui.canvas);
  auto* b = bar->add<UiRect>();
  b->anchorMin = {0, 1};
  b->anchorMax = {1, 1};
  b->pivot = {0.5f, 1};
  b->sizeOffset = {-40, 40};
  expectRect(b->screenRect(), 20 * k, c.height - 40 * k, c.width - 40 * k, 40 * k);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutOnScreen,
                         ::testing::Values(ScreenCase{1280, 720, 0.f, 1.f},      // the reference screen
                                           ScreenCase{1920, 1080, 0.f, 1.5f},    // same shape, larger
                                           ScreenCase{1280, 1024, 0.f, 1.f},     // taller, matching the width
                                           ScreenCase{1280, 1024, 1.f, 1024.f / 720.f},  // matching the height
                                           ScreenCase{2560, 720, 0.5f, 1.41421356f}));   // blended in log space

TEST(Layout, ChildrenFollowTheirParentsPivotAnchorsAndScale) {
  test::UiScene ui;
  ui.engine.setScreenSize(1920, 1080);  // 1.5 pixels per unit
  SceneObject* panel = ui.element("Panel", {100, 100, 400, 200});
  panel->transform.setLocalScale({2, 1, 1});
  auto* prt = panel->get<UiRect>();
  prt->pivot = {0, 0};
  // Filling the right half of the panel, with a 10-unit margin.
  SceneObject* half = ui.scene().createObject("Half", panel);
  auto* h = half->add<UiRect>();
  h->anchorMin = {0.5f, 0};
  h->anchorMax = {1, 1};
  h->sizeOffset = {-20, -20};
  // Panel on canvas: x 100..900 (scaled 2× about its left pivot), y 100..300.
  expectRect(prt->canvasRect(), 100, 100, 800, 200);
  // Half in panel units: x 210..390, y 10..190; on the canvas x doubles from the pivot.
  expectRect(h->canvasRect(), 100 + 2 * 210, 110, 2 * 180, 180);
  expectRect(h->screenRect(), 1.5f * 520, 1.5f * 110, 1.5f * 360, 1.5f * 180);
  EXPECT_FLOAT_EQ(h->size().x, 180);

  const auto corners = h->worldCorners();
  EXPECT_NEAR(corners[1].x, 1.5f * 520, 1e-3);   // top-left
  EXPECT_NEAR(corners[1].y, 1.5f * 290, 1e-3);
  EXPECT_NEAR(corners[3].x, 1.5f * 880, 1e-3);   // bottom-right
  EXPECT_NEAR(corners[3].y, 1.5f * 110, 1e-3);

  // Moving the pivot to a screen point and reading it back.
  h->setPosition({600, 300, 0});
  EXPECT_NEAR(h->position().x, 600, 1e-3);
  EXPECT_NEAR(h->position().y, 300, 1e-3);

  // A plain child takes its parent's rectangle; an object under no canvas has none.
  SceneObject* plain = ui.scene().createObject("Plain", half);
  expectRect(*screenRectOf(*plain), h->screenRect().x, h->screenRect().y, h->screenRect().width, h->screenRect().height);
  EXPECT_FALSE(screenRectOf(*ui.scene().createObject("Loose")).has_value());
}

TEST(Gui, BoxesAreRecordedForTheFrameInTopLeftCoordinates) {
  struct Frame : Component {
    void onGuiPass() override {
      GuiStyle style;
      style.background = {0, 0, 1, 0.25f};
      GUI::box({0.795f * 1280, 0.69f * 720, 0.205f * 1280, 0.31f * 720}, "", style);
      GUI::label({10, 10, 100, 20}, "gold");
    }
  };
  test::TestEngine te;
  auto* f = te.scene().createObject("Manager")->add<Frame>();
  te.frames(1);
  const auto& list = te.engine.system<GuiDrawList>().commands();
  ASSERT_EQ(list.size(), 2u) << "one frame's calls, not an accumulation";
  EXPECT_EQ(list[0].kind, GuiCommand::Kind::Box);
  EXPECT_FLOAT_EQ(list[0].style.background.b, 1.f);
  EXPECT_EQ(list[1].kind, GuiCommand::Kind::Label);
  EXPECT_EQ(list[1].text, "gold");
  // The minimap frame reaches the bottom edge of the screen (its y counts from the top).
  const Rect screen = GUI::toScreen(list[0].rect);
  EXPECT_NEAR(screen.y, 0.f, 1e-3);
  EXPECT_NEAR(screen.y + screen.height, 0.31f * 720, 1e-3);
  te.frames(1);
  EXPECT_EQ(list.size(), 2u);
  f->setEnabled(false);
  te.frames(1);
  EXPECT_TRUE(list.empty()) << "cleared each frame";
}

}  // namespace
}  // namespace cb
