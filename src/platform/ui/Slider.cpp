/*
 * Maps a slider's value to and from a fraction of its range, and draws that fraction through the
 * anchors of the fill and handle. Pointer input arrives from TrackControl as a fraction, passes
 * through setNormalizedValue() and setValue(), and comes back to updateVisuals() if the value
 * changed.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Slider, t) {
  detail::describeControl(t);
  t.field("value", static_cast<float Slider::*>(&Slider::value));
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  t.field("direction", static_cast<SliderDirection Slider::*>(&Slider::direction));
  t.field("fillRect", &Slider::fillRect);
  t.field("handleRect", &Slider::handleRect);
  t.field("onValueChanged", static_cast<UiEvent<float> Slider::*>(&Slider::onValueChanged));
}

float Slider::clampValue(float v) const {
  // std::clamp needs its bounds in order, so a range given backwards is sorted first; NaN becomes
  // the lower bound.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A backwards one works, as the signs cancel: from 10 to 0,
  // the value 2.5 gives -7.5 / -10 = 0.75.
  if (maxValue == minValue) return 0.f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

// The pointer may lie beyond the track's ends, so the fraction is clamped here.
void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::updateVisuals() {
  const float n = normalizedValue();
  const bool back = reversed();
  const int a = axis();
  // The fill is anchored to the edge where the value starts: at 0.3 it spans 0 to 0.3, or 0.7 to 1
  // when reversed. The handle has both anchors on one point, 0.3 or 0.7, so its anchors give it no
  // length along the track.
  if (UiRect* fill = fillRect.get()) {
    fill->anchorMin[a] = back ? 1.f - n : 0.f;
    fill->anchorMax[a] = back ? 1.f : n;
  }
  if (UiRect* handle = handleRect.get()) handle->anchorMin[a] = handle->anchorMax[a] = back ? 1.f - n : n;
}

const SceneObject& Slider::track() const {
  // The handle's parent, else the fill's, else the slider itself.
  if (UiRect* h = handleRect.get(); h && h->object().parent()) return *h->object().parent();
  if (UiRect* f = fillRect.get(); f && f->object().parent()) return *f->object().parent();
  return object();
}

}  // namespace cb
