/*
 * Limits a scroll bar's value and shows it by moving the handle's anchors along the track;
 * TrackControl supplies the pointer handling and calls in here to clamp, redraw and find the
 * track.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Scrollbar, t) {
  detail::describeControl(t);
  // The member is inherited, so its plain pointer has the base class's type; the cast makes it a
  // member pointer of Scrollbar.
  t.field("value", static_cast<float Scrollbar::*>(&Scrollbar::value)).range(0, 1);
  t.field("size", &Scrollbar::size).range(0, 1);
  t.field("numberOfSteps", &Scrollbar::numberOfSteps).atLeast(0);
  t.field("direction", static_cast<SliderDirection Scrollbar::*>(&Scrollbar::direction));
  t.field("handleRect", &Scrollbar::handleRect);
  t.field("onValueChanged", static_cast<UiEvent<float> Scrollbar::*>(&Scrollbar::onValueChanged));
}

float Scrollbar::clampValue(float v) const {
  v = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
  // With 5 steps the values are quarters: 0.3 * 4 = 1.2 rounds to 1, giving 0.25. One step would
  // divide by zero, so it counts as continuous.
  if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
  return v;
}

void Scrollbar::updateVisuals() {
  UiRect* handle = handleRect.get();
  if (!handle) return;
  const float s = handleFraction();
  // Scaling by the free length keeps the handle on the track: size 0.2 at value 0.5 spans 0.4 to
  // 0.6, and at value 1 spans 0.8 to 1.
  const float start = (reversed() ? 1.f - value : value) * (1.f - s);
  handle->anchorMin[axis()] = start;
  handle->anchorMax[axis()] = start + s;
}

const SceneObject& Scrollbar::track() const {
  if (UiRect* h = handleRect.get(); h && h->object().parent()) return *h->object().parent();
  return object();
}

float Scrollbar::handleFraction() const { return std::clamp(size, 0.f, 1.f); }

}  // namespace cb
