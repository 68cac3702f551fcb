#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Slider, t) {
  detail::describeControl(t);
  t.field("value", &Slider::value);
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  t.field("direction", &Slider::direction);
  t.field("fillRect", &Slider::fillRect);
  t.field("handleRect", &Slider::handleRect);
  t.field("onValueChanged", &Slider::onValueChanged);
}

float Slider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
  v = clampValue(v);
  if (v == value) return;
  value = v;
  updateVisuals();
  if (notify) onValueChanged.fire(value);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::onEnable() {
  value = clampValue(value);  // a scene file may give a value outside the range
  updateVisuals();
}

void Slider::updateVisuals() {
  const float n = normalizedValue();
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  if (UiRect* fill = fillRect.get()) {
    fill->anchorMin[axis] = reversed ? 1.f - n : 0.f;
    fill->anchorMax[axis] = reversed ? 1.f : n;
  }
  if (UiRect* handle = handleRect.get()) handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.f - n : n;
}

void Slider::setFromPointer(const PointerEvent& e) {
  // The track is the handle's parent, else the fill's, else the slider itself.
  const SceneObject* track = &object();
  if (UiRect* h = handleRect.get(); h && h->object().parent())
    track = h->object().parent();
  else if (UiRect* f = fillRect.get(); f && f->object().parent())
    track = f->object().parent();
  const auto r = screenRectOf(*track);
  if (!r) return;
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const float len = horizontal ? r->width : r->height;
  if (len <= 0.f) return;
  float n = horizontal ? (e.position.x - r->x) / len : (e.position.y - r->y) / len;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.f - n;
  setNormalizedValue(n);
}

void Slider::onPointerDown(PointerEvent& e) {
  Control::onPointerDown(e);
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void Slider::onDrag(PointerEvent& e) {
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void Slider::onDragPress(PointerEvent& e) { e.waitForDragDistance = false; }

}  // namespace cb
