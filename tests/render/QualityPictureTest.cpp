// What the graphics settings do to the rendered battlefield, on the pixels.

#include <gtest/gtest.h>

#include "platform/render/Drawable.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/ModelLook.h"
#include "render/RenderTestSupport.h"
#include "store/StoreTestSupport.h"

namespace cb::test {
namespace {

/// A small battlefield: the relief ground, two rows of units and a castle, seen from the player's side.
void battlefield(GlScene& s) {
  SceneObject* ground = s.ground(120.f);
  ground->add<Drawable>()->shape = DrawShape::Ground;
  s.camera({0.f, 14.f, -34.f}, {0.f, 0.f, 6.f}, 50.f);
  for (int i = 0; i < 24; ++i) {
    SceneObject* u = s.scene().createObject("Unit " + std::to_string(i));
    u->transform.setLocalPosition({float(i % 8) * 3.f - 10.5f, 0.f, float(i / 8) * 6.f - 4.f + float(i % 3)});
    Drawable* d = u->add<Drawable>();
    d->model = ModelKind(i % int(ModelKind::Count));
    d->side = i % 2 ? DrawSide::Enemy : DrawSide::Player;
  }
  SceneObject* castle = s.scene().createObject("Castle");
  castle->transform.setLocalPosition({0.f, 0.f, 40.f});
  castle->add<Drawable>()->shape = DrawShape::Castle;
  auto* box = castle->add<BoxCollider>();
  box->size = {14.f, 12.f, 14.f};
  box->center = {0.f, 6.f, 0.f};
}

double meanLuminance(const Picture& p, int y0, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < p.width; ++x) {
      const glm::ivec3 c = p.at(x, y);
      sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    }
  return sum / double((y1 - y0) * p.width);
}

TEST(WorldPicture, TheLowestAndTheHighestQualityLevelsLookClearlyDifferent) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  battlefield(s);
  GraphicsSettings& g = s.engine.system<GraphicsSettings>();
  g.setQualityLevel(0);
  s.draw();  // the first frame after a change may still build meshes
  const Picture lowest = s.draw();
  g.setQualityLevel(5);
  s.draw();
  const Picture highest = s.draw();
  g.setQualityLevel(3);
  const Picture high = s.draw();
  lowest.dump("quality-0");
  highest.dump("quality-5");
  const int total = lowest.width * lowest.height;
  const int apart = highest.differing(lowest, 0, 0, lowest.width, lowest.height, 30);
  EXPECT_GT(apart, total / 20) << "lowest against highest: " << apart << " of " << total << " pixels";
  // Neighbouring levels are closer to each other than the two ends are.
  EXPECT_LT(highest.differing(high, 0, 0, high.width, high.height, 30), apart);
}

TEST(WorldPicture, AmbientLightBrightensTheShadedSide) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  battlefield(s);
  GraphicsSettings& g = s.engine.system<GraphicsSettings>();
  g.ambientLight = {0.1f, 0.1f, 0.1f, 1.f};
  const Picture dim = s.draw();
  g.ambientLight = {1.f, 1.f, 1.f, 1.f};
  const Picture bright = s.draw();
  dim.dump("ambient-dim");
  bright.dump("ambient-bright");
  // The ground, in the lower half of the picture.
  const double a = meanLuminance(dim, dim.height / 2, dim.height), b = meanLuminance(bright, dim.height / 2, dim.height);
  EXPECT_GT(b, a + 20.0) << a << " against " << b;
}

TEST(WorldPicture, MultisamplingSmoothsAnEdge) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  // A dark slab leaning across the sky: its upper edge runs diagonally over the picture.
  s.camera({0.f, 0.f, -20.f}, {0.f, 0.f, 0.f}, 40.f);
  SceneObject* slab = s.scene().createObject("Slab");
  slab->transform.setLocalEulerAngles({0.f, 0.f, 20.f});
  auto* box = slab->add<BoxCollider>();
  box->size = {40.f, 6.f, 1.f};
  auto* look = slab->add<ModelLook>();
  look->model = {LookModel::Box, ModelKind::Swordsman};
  look->color = {0.08f, 0.08f, 0.1f, 1.f};
  GraphicsSettings& g = s.engine.system<GraphicsSettings>();
  g.antiAliasing = 0;
  const Picture hard = s.draw();
  g.antiAliasing = 4;
  const Picture smooth = s.draw();
  hard.dump("edge-hard");
  smooth.dump("edge-smooth");
  // Along each column, the pixels that lie between the slab's colour and the sky's around them:
  // a hard edge has next to none, a multisampled one a blended pixel in most columns.
  auto blended = [](const Picture& p) {
    int n = 0;
    const auto sum = [&](int x, int y) {
      const glm::ivec3 c = p.at(x, y);
      return c.r + c.g + c.b;
    };
    for (int x = p.width / 4; x < p.width * 3 / 4; ++x)
      for (int y = 2; y + 2 < p.height; ++y) {
        int lo = 765, hi = 0;
        for (int d = -2; d <= 2; ++d) {
          lo = std::min(lo, sum(x, y + d));
          hi = std::max(hi, sum(x, y + d));
        }
        const int h = sum(x, y);
        if (hi - lo > 150 && h > lo + 40 && h < hi - 40) ++n;
      }
    return n;
  };
  const int hardCount = blended(hard), smoothCount = blended(smooth);
  EXPECT_GT(smoothCount, hardCount * 3 + hard.width / 4) << hardCount << " against " << smoothCount;
}

TEST(WorldPicture, ASampleCountTheDriverLacksFallsBackWithOneLineAndStaysAsChosen) {
  GlScene s;
  CB_NEED_DISPLAY(s);
  battlefield(s);
  LogCapture log;
  GraphicsSettings& g = s.engine.system<GraphicsSettings>();
  g.antiAliasing = 64;  // more than any driver offers
  const Picture first = s.draw();
  s.draw();
  s.draw();
  EXPECT_EQ(g.antiAliasing, 64) << "the setting keeps what was asked for";
  const std::string text = log.text();
  const auto at = text.find("anti-aliasing of 64 samples is not offered");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("anti-aliasing of 64", at + 1), std::string::npos) << "logged once: " << text;
  EXPECT_GT(first.differing(Picture{first.width, first.height, std::vector<std::uint8_t>(first.rgb.size(), 0)}, 0, 0,
                            first.width, first.height),
            first.width * first.height / 2)
      << "the battlefield is still drawn";
}

}  // namespace
}  // namespace cb::test
