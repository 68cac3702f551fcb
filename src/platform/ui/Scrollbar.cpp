#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Scrollbar, t) {
  detail::describeControl(t);
  t.field("value", &Scrollbar::value).range(0, 1);
  t.field("size", &Scrollbar::size).range(0, 1);
  t.field("numberOfSteps", &Scrollbar::numberOfSteps).atLeast(0);
  t.field("direction", &Scrollbar::direction);
  t.field("handleRect", &Scrollbar::handleRect);
  t.field("onValueChanged", &Scrollbar::onValueChanged);
}

float Scrollbar::clampValue(float v) const {
  v = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
  if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
  return v;
}

void Scrollbar::set(float v, bool notify) {
  v = clampValue(v);
  if (v == value) return;
  value = v;
  updateVisuals();
  if (notify) onValueChanged.fire(value);
}

void Scrollbar::setValue(float v) { set(v, true); }
void Scrollbar::setValueWithoutNotify(float v) { set(v, false); }

void Scrollbar::onEnable() {
  value = clampValue(value);
  updateVisuals();
}

void Scrollbar::updateVisuals() {
  UiRect* handle = handleRect.get();
  if (!handle) return;
  const float s = std::clamp(size, 0.f, 1.f);
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  const float start = (reversed ? 1.f - value : value) * (1.f - s);
  handle->anchorMin[axis] = start;
  handle->anchorMax[axis] = start + s;
}

void Scrollbar::setFromPointer(const PointerEvent& e) {
  const SceneObject* track = &object();
  if (UiRect* h = handleRect.get(); h && h->object().parent()) track = h->object().parent();
  const auto r = screenRectOf(*track);
  if (!r) return;
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const float len = horizontal ? r->width : r->height;
  const float handleLen = len * std::clamp(size, 0.f, 1.f);
  if (len - handleLen <= 0.f) return;
  // The handle's centre follows the pointer.
  const float along = (horizontal ? e.position.x - r->x : e.position.y - r->y) - handleLen / 2;
  float n = along / (len - handleLen);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.f - n;
  setValue(n);
}

void Scrollbar::onPointerDown(PointerEvent& e) {
  Control::onPointerDown(e);
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void Scrollbar::onDrag(PointerEvent& e) {
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void Scrollbar::onDragPress(PointerEvent& e) { e.waitForDragDistance = false; }

}  // namespace cb
