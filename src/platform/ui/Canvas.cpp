/*
 * Relates screen pixels to canvas units and enrols the canvas with UiInput while it is enabled.
 * size() and rootFrame() both derive from pixelsPerUnit(), which reads the engine's screen size on
 * each call, so nothing has to be refreshed after a resize.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiInput.h"

namespace cb {

CB_COMPONENT(Canvas, t) {
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1);
  t.field("scaleFactor", &Canvas::scaleFactor);
  t.field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::pixelsPerUnit() const {
  const Engine& engine = object().scene().engine();
  const float w = float(engine.screenWidth()), h = float(engine.screenHeight());
  float ppu = scaleFactor;
  if (scaleWithScreenSize && referenceResolution.x > 0.f && referenceResolution.y > 0.f) {
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms gives a geometric mean: a 2560 × 1080 screen against 1280 × 720 has
    // ratios 2 and 1.5, and m = 0.5 gives about 1.73, the root of their product.
    ppu = std::exp2(std::lerp(std::log2(w / referenceResolution.x), std::log2(h / referenceResolution.y), m));
  }
  // size() divides by this, so a zero, negative or non-finite scale becomes 1.
  return ppu > 0.f && std::isfinite(ppu) ? ppu : 1.f;
}

glm::vec2 Canvas::size() const {
  const Engine& engine = object().scene().engine();
  return glm::vec2(float(engine.screenWidth()), float(engine.screenHeight())) / pixelsPerUnit();
}

bool Canvas::isRootCanvas() const {
  for (const SceneObject* o = object().parent(); o; o = o->parent())
    if (o->get<Canvas>()) return false;
  return true;
}

UiFrame Canvas::rootFrame() const {
  UiFrame f;
  f.pixelsPerUnit = pixelsPerUnit();
  f.size = size();
  f.pivot = glm::vec2(0.5f);
  f.origin = f.size * 0.5f;
  return f;
}

void Canvas::onEnable() { object().scene().engine().system<UiInput>().addCanvas(this); }
void Canvas::onDisable() {
  if (auto* es = object().scene().engine().findSystem<UiInput>()) es->removeCanvas(this);
}

}  // namespace cb
