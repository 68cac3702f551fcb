// What the battlefield pass puts on screen, checked on the pixels.

#include <gtest/gtest.h>

#include "battle/Castle.h"
#include "battle/Stats.h"
#include "platform/core/Screen.h"
#include "platform/render/ModelLook.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "render/RenderTestSupport.h"

namespace cb::test {
namespace {

// The name goes on both the scene object and its Stats, while the tag is set separately. That lets
// a test put any kind on either side: the gallery alternates "Enemy" and "Knight" without regard
// to the kind's name.
SceneObject* unit(Scene& scene, const std::string& name, ModelKind kind, glm::vec3 at, const std::string& tag) {
  SceneObject* o = scene.createObject(name);
  o->setTag(tag);
  o->transform.setLocalPosition(at);
  o->add<Stats>()->Name = name;
  o->add<ModelLook>()->model = {LookModel::Unit, kind};
  return o;
}

// The screen box (top-down pixels) around a unit standing at `at`, `height` tall.
struct Box {
  int x0, y0, x1, y1;
};
// Screen y grows upward from worldToScreen but downward in a picture, so both edges are subtracted
// from the screen height. With a height of 600, feet at y 200 and a head at y 300, the box runs
// from row 300 down to row 400.
Box around(const Camera& cam, glm::vec3 at, float height) {
  const glm::vec3 foot = cam.worldToScreen(at), head = cam.worldToScreen(at + glm::vec3(0.f, height, 0.f));
  const float h = float(Screen::height());
  // The head has the larger y, so the difference is negative and the negative factor makes it a
  // width. 100 pixels of height give 45 to each side; a distant unit still gets at least 8.
  const float half = std::max(8.f, (foot.y - head.y) * -0.45f);
  return {int(foot.x - half), int(h - head.y), int(foot.x + half), int(h - foot.y)};
}

TEST(WorldPicture, EveryUnitKindDrawsItsOwnSilhouetteInItsSideColour) {
  GlScene empty, gallery;
  CB_NEED_DISPLAY(gallery);
  ASSERT_TRUE(empty.open());
  // Both scenes get the same ground and camera, so whatever differs between their pictures comes
  // from the units.
  for (GlScene* s : {&empty, &gallery}) {
    s->ground();
    s->camera({6.f, 6.f, 22.f}, {0.f, 1.5f, 0.f});
  }
  std::vector<std::pair<ModelKind, glm::vec3>> placed;
  for (int k = 0; k < int(ModelKind::Count); ++k) {
    // Six columns 4 apart, from x = -10 to x = 10, in two rows. Kind 0 stands at (-10, 0, 4) and
    // kind 6 at (-10, 0, -3). The grid has twelve places: a thirteenth kind would land on kind 6
    // and needs a new row here.
    const glm::vec3 at{(float(k % 6) - 2.5f) * 4.f, 0.f, k < 6 ? 4.f : -3.f};
    unit(gallery.scene(), std::string(modelKindName(ModelKind(k))), ModelKind(k), at, k % 2 ? "Enemy" : "Knight");
    placed.emplace_back(ModelKind(k), at);
  }
  const Picture before = empty.draw(), after = gallery.draw();
  after.dump("gallery");
  const Camera& cam = *Camera::main();
  for (const auto& [kind, at] : placed) {
    const Box b = around(cam, at, 1.8f);
    // Counting inside each unit's own box makes a kind that draws nothing fail under its own name,
    // even when its neighbours are fine.
    EXPECT_GT(after.differing(before, b.x0, b.y0, b.x1, b.y1), 60) << modelKindName(kind);
  }
  // The player's blue and the enemy's red both show.
  EXPECT_GT(after.near({51, 107, 242}, 0, 0, after.width, after.height, 90), 200);
  EXPECT_GT(after.near({224, 51, 38}, 0, 0, after.width, after.height, 90), 200);
}

TEST(WorldPicture, UnitsCastAShadowAndASelectedOneStandsInARing) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  s.ground();
  s.camera({0.f, 10.f, -4.f}, {0.f, 0.f, 0.f});
  // One scene is drawn three times: bare ground, then the unit, then the unit with its ring. Each
  // check compares neighbouring stages, so a change can be put down to the one thing added.
  const Picture empty = s.draw();
  SceneObject* u = unit(s.scene(), "Knight", ModelKind::Swordsman, {0.f, 0.f, 0.f}, "Knight");
  SceneObject* ring = s.scene().createObject("selected object", u);
  ring->setActive(false);
  const Picture standing = s.draw();
  ring->setActive(true);
  const Picture selected = s.draw();
  selected.dump("shadow-ring");
  const Camera& cam = *Camera::main();
  // Turns a world point into picture coordinates, flipping y because pictures count rows from the
  // top.
  auto at = [&](glm::vec3 p) {
    const glm::vec3 q = cam.worldToScreen(p);
    return glm::ivec2(int(q.x), s.engine.screenHeight() - int(q.y));
  };
  // Just in front of the feet, on the camera's side: the shadow darkens the grass.
  const glm::ivec2 shade = at({0.f, 0.f, -0.42f});
  const glm::ivec3 lit = empty.at(shade.x, shade.y), dark = standing.at(shade.x, shade.y);
  // At least a tenth of the brightness must go. If the lit pixel's channels add up to 300, the
  // shaded one must stay below 270.
  EXPECT_LT(dark.x + dark.y + dark.z, (lit.x + lit.y + lit.z) * 9 / 10);
  // The ring lies further out, bright green, only while "selected object" is active.
  const glm::ivec2 rim = at({0.f, 0.f, -0.68f});
  EXPECT_GT(selected.near({89, 255, 115}, rim.x - 3, rim.y - 3, rim.x + 4, rim.y + 4, 90), 5);
  // The same window without the ring must hold no such green, which shows that the grass or the
  // unit did not supply the pixels counted above.
  EXPECT_EQ(standing.near({89, 255, 115}, rim.x - 3, rim.y - 3, rim.x + 4, rim.y + 4, 90), 0);
}

TEST(WorldPicture, HealthBarShowsOnlyWhileTheHealthObjectIsActive) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  s.ground();
  s.camera({0.f, 3.f, -8.f}, {0.f, 1.5f, 0.f});
  SceneObject* u = unit(s.scene(), "Knight", ModelKind::Swordsman, {0.f, 0.f, 0.f}, "Knight");
  SceneObject* health = s.scene().createObject("Health", u);
  health->transform.setLocalPosition({0.f, 2.6f, 0.f});
  SceneObject* bar = s.scene().createObject("Healthbar", health);
  auto* slider = bar->add<Slider>();
  slider->maxValue = 100;
  slider->setValue(25);
  // The unit is in both pictures and only the Health object is switched, so the difference between
  // them is the bar alone.
  health->setActive(false);
  const Picture hidden = s.draw();
  health->setActive(true);
  const Picture shown = s.draw();
  shown.dump("health-bar");
  const Camera& cam = *Camera::main();
  const glm::vec3 p = cam.worldToScreen({0.f, 2.6f, 0.f});
  const int x = int(p.x), y = s.engine.screenHeight() - int(p.y);
  EXPECT_GT(shown.differing(hidden, x - 60, y - 8, x + 60, y + 8), 300);
  // A quarter full: along the bar, the warm fill takes the left quarter, the dark empty part the rest.
  int first = -1, last = -1, lastBright = -1, bright = 0;
  // Walks one pixel row through the middle of the bar. Pixels that hardly differ from the hidden
  // picture are background; the rest mark the bar's ends, and those with strong red count as fill.
  for (int px = x - 150; px < x + 150; ++px) {
    const glm::ivec3 d = glm::abs(shown.at(px, y) - hidden.at(px, y));
    if (d.x + d.y + d.z < 24) continue;
    if (first < 0) first = px;
    last = px;
    if (shown.at(px, y).r > 160) {
      ++bright;
      lastBright = px;
    }
  }
  // Also catches a bar that was not found: first and last are then both -1 and their difference is
  // 0. The ratio below means little on a very short bar.
  ASSERT_GT(last - first, 40);
  // For a bar from pixel 100 to 179, 80 pixels wide, 20 bright ones give exactly 0.25, and 14 to
  // 26 would pass.
  EXPECT_NEAR(float(bright) / float(last - first + 1), 0.25f, 0.08f);
  // The ratio alone would accept a quarter filled from the right. On that same bar the last bright
  // pixel must lie before 139, which a right-hand fill would miss.
  EXPECT_LT(lastBright, first + (last - first) / 2);
}

TEST(WorldPicture, LevelLabelShowsOverTheUnitAsOneLine) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  s.ground();
  s.camera({0.f, 4.f, -12.f}, {0.f, 2.f, 0.f});
  SceneObject* u = unit(s.scene(), "Knight", ModelKind::Swordsman, {0.f, 0.f, 0.f}, "Enemy");
  SceneObject* level = s.scene().createObject("Level", u);
  level->transform.setLocalPosition({0.f, 3.1f, 0.f});
  auto* first = s.scene().createObject("Text1", level)->add<Text>();
  first->text = "等级 3";
  SceneObject* second = s.scene().createObject("Text2", level);
  second->transform.setLocalPosition({0.f, -0.35f, 0.f});
  second->add<Text>()->text = " 3";
  level->setActive(false);
  const Picture without = s.draw();
  level->setActive(true);
  const Picture with = s.draw();
  with.dump("level-label");
  // This has to be an ASSERT because the next line indexes the first label. The labels are read
  // after the draw with Level active, so they belong to that picture.
  ASSERT_EQ(s.renderer->world().labels().size(), 1u);  // " 3" says nothing "等级 3" does not
  EXPECT_EQ(s.renderer->world().labels()[0].text, "等级 3");
  const glm::vec3 p = Camera::main()->worldToScreen({0.f, 3.1f, 0.f});
  const int x = int(p.x), y = s.engine.screenHeight() - int(p.y);
  EXPECT_GT(with.differing(without, x - 50, y - 15, x + 50, y + 15), 150);
  // White letters on the enemy's dark red pill.
  EXPECT_GT(with.near({255, 255, 255}, x - 50, y - 15, x + 50, y + 15, 90), 20);
}

TEST(WorldPicture, CastleFillsItsColliderAndItsRuinSinksOutOfSight) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  s.ground();
  s.camera({0.f, 12.f, -30.f}, {0.f, 3.f, 0.f});
  const Picture before = s.draw();
  SceneObject* castle = s.scene().createObject("Castle");
  castle->setTag("Player Castle");
  castle->add<Castle>();
  auto* box = castle->add<BoxCollider>();
  box->size = {12.f, 10.f, 12.f};
  box->center = {0.f, 5.f, 0.f};
  const Picture standing = s.draw();
  standing.dump("castle");
  const Camera& cam = *Camera::main();
  // The collider spans y 0 to 10 and z -6 to 6, so z = -6 is the face towards the camera. The box
  // takes 0.45 of the projected height to each side, about 9 units across, and so stays within the
  // 12 unit wide face.
  const Box b = around(cam, {0.f, 0.f, -6.f}, 10.f);
  EXPECT_GT(standing.differing(before, b.x0, b.y0, b.x1, b.y1), 1000);

  // The ruin in its place, then well under the ground.
  castle->setActive(false);
  SceneObject* ruin = s.scene().createObject("Ruin");
  ruin->add<Destruction>();
  const Picture fallen = s.draw();
  EXPECT_GT(fallen.differing(before, b.x0, b.y0, b.x1, b.y1), 200);
  // Only the height changes; x and z are read back so the ruin sinks where it stood.
  ruin->transform.setLocalPosition({ruin->transform.localPosition().x, -20.f, ruin->transform.localPosition().z});
  const Picture sunk = s.draw();
  // Nearly the bare ground again. This also fails if the inactive castle is still drawn.
  EXPECT_LT(sunk.differing(before, b.x0, b.y0, b.x1, b.y1), 20);
}

}  // namespace
}  // namespace cb::test
