#include "battle/HoldButton.h"

#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(HoldButton, t) {
  detail::describeSelectable(t);
  t.field("onPress", &HoldButton::onPress);
  t.field("onRelease", &HoldButton::onRelease);
}

void HoldButton::onPointerDown(PointerEvent& e) {
  Selectable::onPointerDown(e);
  if (e.button != 0 || !isInteractable()) return;
  const bool first = pointers_.empty();
  pointers_.insert(e.pointerId);
  if (first) onPress.invoke();
}

void HoldButton::onPointerUp(PointerEvent& e) {
  Selectable::onPointerUp(e);
  if (e.button != 0 || pointers_.erase(e.pointerId) == 0) return;
  if (pointers_.empty()) onRelease.invoke();
}

void HoldButton::onDisable() {
  Selectable::onDisable();
  if (pointers_.empty()) return;
  pointers_.clear();
  onRelease.invoke();
}

}  // namespace cb
