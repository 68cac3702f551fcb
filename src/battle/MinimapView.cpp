/*
 * Draws the minimap afresh on each interface pass, keeping no list of markers between passes. The
 * world bounds are settled once, on the first frame; after that each tagged object's x and z
 * become a fraction of those bounds, then a point in the element's on-screen rectangle.
 */
#include "battle/MinimapView.h"

#include <algorithm>
#include <optional>

#include "battle/Tags.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Registry.h"
#include "platform/ui/GUI.h"
#include "platform/ui/UiRect.h"

namespace cb {

CB_COMPONENT(MinimapView, t) {
  t.field("worldMin", &MinimapView::worldMin);
  t.field("worldMax", &MinimapView::worldMax);
  t.field("playerColor", &MinimapView::playerColor);
  t.field("enemyColor", &MinimapView::enemyColor);
  t.field("unitMarker", &MinimapView::unitMarker).atLeast(1);
  t.field("castleMarker", &MinimapView::castleMarker).atLeast(1);
}

void MinimapView::onFirstFrame() {
  // The map covers the battle ground when there is one.
  if (SceneObject* ground = object().scene().findWithTag(tags::kBattleGround))
    if (const Collider* c = ground->get<Collider>()) {
      glm::vec3 lo, hi;
      c->worldBounds(lo, hi);
      // A collider with no extent in x or z leaves both configured corners as they were.
      if (hi.x > lo.x && hi.z > lo.z) {
        worldMin = {lo.x, lo.z};
        worldMax = {hi.x, hi.z};
      }
    }
}

glm::vec2 MinimapView::mapPoint(const Rect& map, glm::vec3 world) const {
  // The floor keeps the division finite and positive even if the corners coincide or are swapped.
  const glm::vec2 span = glm::max(worldMax - worldMin, glm::vec2(1e-3f));
  // With the default bounds, x 50 and z -50 give (0.75, 0.25); on a 200 by 100 map at (10, 20)
  // that is the point (160, 95).
  const glm::vec2 f = glm::clamp((glm::vec2(world.x, world.z) - worldMin) / span, glm::vec2(0.f), glm::vec2(1.f));
  // +x to the right, +z (the enemy's side) up; GUI y counts down from the top.
  return {map.x + f.x * map.width, map.y + (1.f - f.y) * map.height};
}

void MinimapView::onGuiPass() {
  const std::optional<Rect> screen = screenRectOf(object());
  if (!screen) return;
  const Rect map = GUI::toScreen(*screen);
  Scene& scene = object().scene();
  const auto mark = [&](std::string_view tag, const glm::vec4& color, float side) {
    GuiStyle style;
    style.background = color;
    style.borderWidth = 0.f;
    scene.forEachWithTag(tag, [&](SceneObject* o) {
      const glm::vec2 p = mapPoint(map, o->transform.position());
      // Centred on the point, so a marker held at the edge overhangs the map by half its side.
      GUI::box(Rect{p.x - side * 0.5f, p.y - side * 0.5f, side, side}, "", style);
    });
  };
  // Castles first, so units around them stay visible.
  mark(tags::kPlayerCastle, playerColor * glm::vec4(0.7f, 0.7f, 0.7f, 1.f), castleMarker);
  // Darkening spares alpha: the default enemy red 1.0 becomes 0.7, equally opaque.
  mark(tags::kEnemyCastle, enemyColor * glm::vec4(0.7f, 0.7f, 0.7f, 1.f), castleMarker);
  mark(tags::kPlayerUnit, playerColor, unitMarker);
  // Drawn last, so enemy markers cover player markers where they overlap.
  mark(tags::kEnemyUnit, enemyColor, unitMarker);
}

}  // namespace cb
