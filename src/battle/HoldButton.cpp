/*
 * Tracks the pointers holding the button and fires press or release only when that set stops or
 * starts being empty.
 */
#include "battle/HoldButton.h"

#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(HoldButton, t) {
  detail::describeControl(t);
  t.field("onPress", &HoldButton::onPress);
  t.field("onRelease", &HoldButton::onRelease);
}

void HoldButton::onPointerDown(PointerEvent& e) {
  Control::onPointerDown(e);
  if (e.button != 0 || !isInteractable()) return;
  const bool first = pointers_.empty();
  pointers_.insert(e.pointerId);
  if (first) onPress.fire();
}

void HoldButton::onPointerUp(PointerEvent& e) {
  Control::onPointerUp(e);
  if (e.button != 0 || pointers_.erase(e.pointerId) == 0) return;
  if (pointers_.empty()) onRelease.fire();
}

void HoldButton::onDisable() {
  Control::onDisable();
  if (pointers_.empty()) return;
  // Cleared before firing, so handlers see isHeld() as false and a late pointer-up does not
  // release twice.
  pointers_.clear();
  onRelease.fire();
}

}  // namespace cb
