// What the interface pass puts on screen, checked on the pixels.

#include <gtest/gtest.h>

#include "platform/device/ChannelBridge.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/render/InterfaceRenderer.h"
#include "platform/render/UiLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ClipRect.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "ads/AdTestSupport.h"
#include "render/RenderTestSupport.h"

namespace cb::test {
namespace {

// Builds small canvases in a real GL window, draws them and counts pixels near a colour, mostly
// pure red, inside chosen rectangles. Elements are placed in canvas units from the bottom left,
// while pictures are read in pixels from the top, so an expected row is 720 minus twice the canvas
// height. Each test opens the window first and is skipped where that fails. Some tests change a
// component and draw again, comparing the two pictures or the renderer's atlas count.
constexpr glm::ivec3 kRed{255, 0, 0};

struct UiPicture : GlScene {
  SceneObject* canvas = nullptr;
  // False means no window could be opened; no canvas exists then, so nothing else here may be
  // used.
  bool openUi() {
    if (!open()) return false;
    camera({0.f, 10.f, -20.f}, {0.f, 0.f, 0.f});
    canvas = scene().createObject("Canvas");
    // Half the window's size: every canvas unit is two pixels.
    canvas->add<Canvas>()->referenceResolution = {640.f, 360.f};
    return true;
  }
  /// An element with its bottom-left corner at x, y canvas units from the parent's, `w` x `h` units.
  SceneObject* element(const std::string& name, Rect r, SceneObject* parent = nullptr) {
    // Without a parent the element goes on the canvas, so the canvas must exist before the first
    // call.
    SceneObject* o = scene().createObject(name, parent ? parent : canvas);
    auto* rt = o->add<UiRect>();
    // With both anchors and the pivot at zero, the offset runs from the parent's bottom-left
    // corner to the element's own, and the size does not depend on the parent's.
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.f);
    rt->offset = {r.x, r.y};
    rt->sizeOffset = {r.width, r.height};
    return o;
  }
  Image* image(const std::string& name, Rect r, glm::vec4 color, SceneObject* parent = nullptr) {
    auto* i = element(name, r, parent)->add<Image>();
    i->color = color;
    return i;
  }
};

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and let the test run on without a window.
#define CB_NEED_UI(s)                                                                   \
  do {                                                                                  \
    if (!(s).openUi()) GTEST_SKIP() << "no display; run the tests under xvfb-run";      \
  } while (0)

TEST(InterfacePicture, ImageCoversItsRectScaledFromTheReferenceCanvas) {
  UiPicture s;
  CB_NEED_UI(s);
  s.image("Box", {100.f, 50.f, 50.f, 25.f}, {1.f, 0.f, 0.f, 1.f});
  const Picture p = s.draw();
  p.dump("ui-image");
  // Canvas (100, 50)-(150, 75) is screen (200, 100)-(300, 150) from the bottom left: rows 570..620 from the top.
  // A flat panel is filled inside its edge line and rounded at its corners (12.5 pixels here).
  EXPECT_EQ(p.near(kRed, 214, 574, 286, 616, 10), 72 * 42);
  EXPECT_EQ(p.near(kRed, 200, 570, 203, 573, 10), 0);  // the rounded corner
  EXPECT_EQ(p.near(kRed, 196, 560, 200, 630, 10), 0);  // just left of it
  EXPECT_EQ(p.near(kRed, 200, 622, 300, 628, 10), 0);  // just below it
  EXPECT_EQ(p.near(kRed, 200, 560, 300, 568, 10), 0);  // just above it
}

TEST(InterfacePicture, FillAmountWrittenOutOfRangeIsDrawnClamped) {
  UiPicture s;
  CB_NEED_UI(s);
  Image* over = s.image("Over", {0.f, 0.f, 100.f, 20.f}, {1.f, 0.f, 0.f, 1.f});
  over->type = ImageType::Filled;
  over->fillMethod = FillMethod::Horizontal;
  // Over 1 must look exactly like 1: the bar keeps its 200 pixels and does not stretch to 340.
  over->fillAmount = 1.7f;
  Image* half = s.image("Half", {0.f, 40.f, 100.f, 20.f}, {1.f, 0.f, 0.f, 1.f});
  half->type = ImageType::Filled;
  half->fillMethod = FillMethod::Horizontal;
  half->fillAmount = 0.5f;
  Image* none = s.image("None", {0.f, 80.f, 100.f, 20.f}, {1.f, 0.f, 0.f, 1.f});
  none->type = ImageType::Filled;
  none->fillMethod = FillMethod::Horizontal;
  none->fillAmount = -3.f;
  const Picture p = s.draw();
  // Rows: "Over" at screen y 0..40 (top-down 680..720), "Half" at 80..120 (600..640), "None" at 160..200 (520..560).
  EXPECT_EQ(p.near(kRed, 0, 682, 200, 718, 10), 200 * 36);
  // Half of 200 pixels ends at column 100; the two columns on either side of that edge are left
  // out of both counts.
  EXPECT_EQ(p.near(kRed, 0, 602, 98, 638, 10), 98 * 36);
  EXPECT_EQ(p.near(kRed, 102, 602, 200, 638, 10), 0);
  // A negative amount draws nothing, rather than a bar growing to the left.
  EXPECT_EQ(p.near(kRed, 0, 520, 200, 560, 10), 0);
}

TEST(InterfacePicture, MaskClipsChildrenAndGroupAlphaHidesThem) {
  UiPicture s;
  CB_NEED_UI(s);
  SceneObject* viewport = s.element("Viewport", {100.f, 100.f, 50.f, 50.f});
  viewport->add<ClipRect>();
  s.image("Content", {-50.f, 0.f, 200.f, 50.f}, {1.f, 0.f, 0.f, 1.f}, viewport);  // sticks out on both sides
  SceneObject* faded = s.element("Faded", {300.f, 100.f, 50.f, 50.f});
  faded->add<CanvasGroup>()->alpha = 0.f;
  s.image("Hidden", {0.f, 0.f, 50.f, 50.f}, {1.f, 0.f, 0.f, 1.f}, faded);
  const Picture p = s.draw();
  p.dump("ui-mask");
  // The viewport is screen (200, 200)-(300, 300): rows 420..520.
  EXPECT_EQ(p.near(kRed, 202, 425, 298, 515, 10), 96 * 90);  // inside the content's edge lines
  EXPECT_EQ(p.near(kRed, 100, 422, 198, 518, 10), 0);
  EXPECT_EQ(p.near(kRed, 302, 422, 400, 518, 10), 0);
  EXPECT_EQ(p.near(kRed, 600, 420, 700, 520, 10), 0);  // the group at alpha 0
}

TEST(InterfacePicture, ControlTintsItsTargetGraphicByState) {
  UiPicture s;
  CB_NEED_UI(s);
  Image* face = s.image("Button", {100.f, 100.f, 60.f, 30.f}, {1.f, 1.f, 1.f, 1.f});
  auto* button = face->object().add<Button>();
  button->tintTarget = face;
  button->colors.normalColor = {1.f, 0.f, 0.f, 1.f};
  button->colors.disabledColor = {0.f, 0.f, 1.f, 1.f};
  Picture p = s.draw();
  // Inside the rounded corners (15 pixels) and the edge line.
  EXPECT_EQ(p.near(kRed, 216, 465, 304, 515, 10), 88 * 50);
  button->interactable = false;
  p = s.draw();
  EXPECT_EQ(p.near({0, 0, 255}, 216, 465, 304, 515, 10), 88 * 50);
}

TEST(InterfacePicture, ChineseTextShowsWithTheGameFont) {
  UiPicture s;
  CB_NEED_UI(s);
  // Asked only after the window is open, since the renderer belongs to it.
  if (!s.renderer->interface()->fontLoaded()) GTEST_SKIP() << "the Chinese font (fonts-wqy-microhei) is not installed";
  auto* text = s.element("Label", {100.f, 100.f, 200.f, 40.f})->add<Text>();
  text->text = "等级 5";
  text->fontSize = 20;  // 40 pixels
  text->color = {1.f, 0.f, 0.f, 1.f};
  text->alignment = TextAnchor::MiddleCenter;
  const Picture p = s.draw();
  p.dump("ui-text");
  // Red pixels alone could also come from a placeholder shape, so the atlas is asked for the
  // characters themselves.
  EXPECT_TRUE(s.renderer->interface()->glyphs().contains(U'等'));
  EXPECT_TRUE(s.renderer->interface()->glyphs().contains(U'级'));
  // Drawn glyphs: red pixels inside the text's rectangle (screen 200..600 x 200..280, rows 440..520), none outside.
  EXPECT_GT(p.near(kRed, 200, 440, 600, 520, 120), 300);
  EXPECT_EQ(p.near(kRed, 0, 0, 1280, 430, 120), 0);
  EXPECT_EQ(s.renderer->interface()->atlasBuilds(), 2);  // the start-up atlas, then once for the new characters
  s.draw();
  EXPECT_EQ(s.renderer->interface()->atlasBuilds(), 2);  // nothing new: no rebuild
}

TEST(InterfacePicture, ReservedCharactersAreInTheAtlasBeforeAnyTextShowsThem) {
  UiPicture s;
  CB_NEED_UI(s);
  Text::reserveGlyphs("龘");  // a character no other text of the tests uses
  auto* text = s.element("Label", {100.f, 100.f, 200.f, 40.f})->add<Text>();
  text->text = "x";
  s.draw();
  EXPECT_TRUE(s.renderer->interface()->glyphs().contains(U'龘'));
  const int builds = s.renderer->interface()->atlasBuilds();
  text->text = "龘";
  s.draw();
  EXPECT_EQ(s.renderer->interface()->atlasBuilds(), builds) << "a reserved character needs no rebuild when it shows";
}

TEST(InterfacePicture, MissingFontFallsBackToTheBuiltInOneWithOneWarning) {
  // Created before the renderer opens, so that a warning given while the font loads is caught too.
  LogLines log;
  UiPicture s;
  // The canvas is set up by hand here because openUi() opens the window with the default font.
  if (!s.open(1280, 720, "/no/such/font.ttc")) GTEST_SKIP() << "no display; run the tests under xvfb-run";
  s.canvas = s.scene().createObject("Canvas");
  s.canvas->add<Canvas>()->referenceResolution = {640.f, 360.f};
  EXPECT_FALSE(s.renderer->interface()->fontLoaded());
  auto* text = s.element("Label", {100.f, 100.f, 200.f, 40.f})->add<Text>();
  text->text = "Level 3";
  text->fontSize = 20;
  text->color = {1.f, 0.f, 0.f, 1.f};
  const Picture p = s.draw();
  text->text = "等级 3";  // characters the fallback lacks: still no second warning, no rebuild
  s.draw();
  EXPECT_GT(p.near(kRed, 200, 440, 600, 520, 120), 100);
  int warnings = 0;
  // Only warnings that name the font path count, so an unrelated one cannot upset the total.
  for (const std::string& m : log.atLeast(spdlog::level::warn))
    if (m.find("/no/such/font.ttc") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(s.renderer->interface()->atlasBuilds(), 1);
}

TEST(InterfacePicture, SimulatedAdvertIsDrawnOnTopWithItsCloseButton) {
  UiPicture s;
  CB_NEED_UI(s);
  // 640 x 360 units fill the window, so wherever the advert let the canvas through, the picture
  // would stay as it was and lower the count of changed pixels.
  s.image("Panel", {0.f, 0.f, 640.f, 360.f}, {1.f, 0.f, 0.f, 1.f});  // the whole screen under it
  auto& bridge = s.engine.system<ChannelBridge>();
  // The bridge takes over the simulator and hands back a reference, through which the test looks
  // for the advert.
  auto& sim = bridge.install(std::make_unique<DesktopChannelSimulator>());
  // Taken before the advert is asked for, as the picture to compare with.
  const Picture before = s.draw();
  bridge.callStatic(kChannelBridgeClass, "showInsert");
  const SimulatedOverlay* ad = sim.find(SimulatedOverlay::Kind::Interstitial);
  ASSERT_NE(ad, nullptr);
  ASSERT_TRUE(ad->closeButton.has_value());
  const Picture shown = s.draw();
  shown.dump("ui-advert");
  // The window height of 720 turns the advert's rectangle into the top-down pixels that pictures
  // use.
  const DrawRect r = toDrawRect(ad->rect, 720.f);
  // Leaves out 4 pixels at the sides and bottom and a 40-pixel strip at the top, which gives the
  // width less 8 and the height less 44 in the next check. Nine tenths of that area must have
  // changed.
  const int inside = shown.differing(before, int(r.min.x) + 4, int(r.min.y) + 40, int(r.max.x) - 4, int(r.max.y) - 4);
  EXPECT_GT(float(inside), 0.9f * (r.width() - 8.f) * (r.height() - 44.f));  // the canvas does not show through
  const DrawRect close = toDrawRect(*ad->closeButton, 720.f);
  // A handful of pixels in the button's colour is enough.
  EXPECT_GT(shown.near({200, 50, 40}, int(close.min.x), int(close.min.y), int(close.max.x), int(close.max.y), 40), 10);
}

}  // namespace
}  // namespace cb::test
