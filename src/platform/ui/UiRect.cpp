/*
 * Works out where interface elements lie by composing frames from the root canvas down.
 * UiFrame::of climbs to the root canvas, and child applies each UiRect's anchors, pivot, offset
 * and scale on the way back. A frame's origin is its pivot point, and its rectangle is converted
 * from local units to canvas units to pixels. The UiRect queries compute frame() afresh, and
 * setPosition runs the same conversion backwards to change offset.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Canvas.h"

namespace cb {

CB_COMPONENT(UiRect, t) {
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("offset", &UiRect::offset);
  t.field("sizeOffset", &UiRect::sizeOffset);
}

namespace {

// A rectangle from two corners in any order (a negative scale mirrors).
Rect spanning(glm::vec2 a, glm::vec2 b) {
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

// Frames ------------------------------------------------------------------------

Rect UiFrame::localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

// With origin 100, width 40, pivot 0.25 and scale -1, the local span -10..30 maps to 110..70,
// which spanning turns into x 70 and width 40.
Rect UiFrame::canvasRect() const {
  const Rect l = localRect();
  return spanning(origin + scale * glm::vec2(l.x, l.y), origin + scale * glm::vec2(l.x + l.width, l.y + l.height));
}

Rect UiFrame::screenRect() const {
  const Rect c = canvasRect();
  return {c.x * pixelsPerUnit, c.y * pixelsPerUnit, c.width * pixelsPerUnit, c.height * pixelsPerUnit};
}

glm::vec2 UiFrame::toScreen(glm::vec2 local) const { return (origin + scale * local) * pixelsPerUnit; }

glm::vec2 UiFrame::fromScreen(glm::vec2 screen) const {
  // An axis scaled to zero cannot be inverted; dividing by 1 there keeps the result finite.
  const glm::vec2 s = glm::vec2(scale.x == 0.f ? 1.f : scale.x, scale.y == 0.f ? 1.f : scale.y);
  return (screen / pixelsPerUnit - origin) / s;
}

// Anchors are fractions of the parent's size. In a parent 800 wide with pivot 0.5, anchors 0.5 to
// 1 and pivot 0.25 give width 400 and a reference of -400 + 800 * 0.625 = 100; the child then
// spans 0..400, the parent's right half.
UiFrame UiFrame::child(const UiRect& rt, glm::vec2 localScale) const {
  UiFrame c;
  c.pixelsPerUnit = pixelsPerUnit;
  c.pivot = rt.pivot;
  c.size = (rt.anchorMax - rt.anchorMin) * size + rt.sizeOffset;
  const glm::vec2 parentMin = -pivot * size;
  const glm::vec2 reference = parentMin + size * glm::mix(rt.anchorMin, rt.anchorMax, rt.pivot);
  // The offset is scaled by the parent only; the child's own localScale acts around its pivot and
  // does not move it.
  c.origin = origin + scale * (reference + rt.offset);
  c.scale = scale * localScale;
  return c;
}

// Empty when no root canvas lies at or above the object. An object without a UiRect passes its
// parent's frame through.
std::optional<UiFrame> UiFrame::of(const SceneObject& object) {
  if (const Canvas* canvas = object.get<Canvas>(); canvas && canvas->isRootCanvas())
    return canvas->rootFrame();
  const SceneObject* parent = object.parent();
  if (!parent) return std::nullopt;
  std::optional<UiFrame> f = of(*parent);
  if (!f) return std::nullopt;
  if (const UiRect* rt = object.get<UiRect>())
    return f->child(*rt, glm::vec2(object.transform.localScale()));
  return f;
}

std::optional<Rect> screenRectOf(const SceneObject& object) {
  if (auto f = UiFrame::of(object)) return f->screenRect();
  return std::nullopt;
}

// UiRect -------------------------------------------------------------------

UiFrame UiRect::frame() const {
  if (auto f = UiFrame::of(object())) return *f;
  // Not on a canvas: lay out against the screen, one unit a pixel.
  UiFrame screen;
  screen.size = glm::vec2(float(object().scene().engine().screenWidth()),
                          float(object().scene().engine().screenHeight()));
  // Only this rectangle is applied to the screen; UiRects of its parents are ignored here. Pivot,
  // scale and pixelsPerUnit keep UiFrame's defaults.
  screen.origin = screen.size * 0.5f;
  return screen.child(*this, glm::vec2(object().transform.localScale()));
}

glm::vec2 UiRect::size() const { return frame().size; }
Rect UiRect::rect() const { return frame().localRect(); }
Rect UiRect::canvasRect() const { return frame().canvasRect(); }
Rect UiRect::screenRect() const { return frame().screenRect(); }

std::array<glm::vec3, 4> UiRect::worldCorners() const {
  const UiFrame f = frame();
  const Rect l = f.localRect();
  auto at = [&f](float x, float y) { return glm::vec3(f.toScreen({x, y}), 0.f); };
  // Goes round the rectangle from the corner with the lowest local x and y, then along y. Unlike
  // screenRect the corners are not sorted, so a negative scale reverses their direction.
  return {at(l.x, l.y), at(l.x, l.y + l.height), at(l.x + l.width, l.y + l.height), at(l.x + l.width, l.y)};
}

glm::vec3 UiRect::position() const { return glm::vec3(frame().toScreen({0.f, 0.f}), 0.f); }

void UiRect::setPosition(const glm::vec3& screen) {
  const UiFrame f = frame();
  // The pivot moves by the screen offset, expressed in the parent's units.
  const glm::vec2 parentScale = f.scale / glm::vec2(object().transform.localScale());
  // At 2 pixels per unit under a parent scale of 0.5, moving 30 pixels gives 15 canvas units and
  // adds 30 to offset. The z of `screen` is ignored.
  const glm::vec2 offsetPixels = glm::vec2(screen) - f.toScreen({0.f, 0.f});
  glm::vec2 units = offsetPixels / f.pixelsPerUnit;
  // A zero localScale makes parentScale infinite or NaN; the division is then left out so offset
  // stays finite.
  if (parentScale.x != 0.f && std::isfinite(parentScale.x)) units.x /= parentScale.x;
  if (parentScale.y != 0.f && std::isfinite(parentScale.y)) units.y /= parentScale.y;
  offset += units;
}

// Keeps climbing after a match, so the outermost canvas wins over nested ones; nullptr when there
// is none.
Canvas* UiRect::rootCanvas() const {
  Canvas* found = nullptr;
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (Canvas* c = o->get<Canvas>()) found = c;
  return found;
}

}  // namespace cb
