/*
 * Turns a press or drag into a fraction of the track and hands it to the derived control, which
 * sets its value from it. Changes to the value go through set(), which redraws before firing, so
 * listeners find the control up to date.
 */
#include "platform/ui/TrackControl.h"

#include "platform/core/SceneObject.h"

namespace cb {

bool TrackControl::horizontal() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
}

bool TrackControl::reversed() const {
  // True where the value grows against the axis: leftward, or downward, as y counts up from the
  // bottom.
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void TrackControl::set(float v, bool notify) {
  v = clampValue(v);
  // Compared after clamping, so pushing past an end already reached fires nothing.
  if (v == value) return;
  value = v;
  updateVisuals();
  if (notify) onValueChanged.fire(value);
}

void TrackControl::setValue(float v) { set(v, true); }
void TrackControl::setValueWithoutNotify(float v) { set(v, false); }

void TrackControl::onEnable() {
  value = clampValue(value);  // a scene file may give a value outside the legal ones
  // Drawn even if the value was legal, as set() would skip an unchanged one.
  updateVisuals();
}

void TrackControl::setFromPointer(const PointerEvent& e) {
  const auto r = screenRectOf(track());
  if (!r) return;
  const float len = horizontal() ? r->width : r->height;
  const float handleLen = len * handleFraction();
  // A handle as long as the track has nowhere to go, and the division below would be by zero.
  if (len - handleLen <= 0.f) return;
  // Half the handle is taken off so that its centre meets the pointer: on a track of 200 with a
  // handle of 40, a pointer at 120 gives 100 / 160 = 0.625.
  const float along = (horizontal() ? e.position.x - r->x : e.position.y - r->y) - handleLen / 2;
  float n = along / (len - handleLen);
  if (reversed()) n = 1.f - n;
  setFromFraction(n);
}

void TrackControl::onPointerDown(PointerEvent& e) {
  Control::onPointerDown(e);
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void TrackControl::onDrag(PointerEvent& e) {
  if (e.button == 0 && isInteractable()) setFromPointer(e);
}

void TrackControl::onDragPress(PointerEvent& e) { e.waitForDragDistance = false; }

}  // namespace cb
