/*
 * Gates pointer clicks into onClick and supplies the graphic that Control tints.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Button, t) {
  detail::describeControl(t);
  t.field("onClick", &Button::onClick);
}

Visual* Button::tinted() const {
  if (Visual* v = tintTarget.get()) return v;
  return object().get<Visual>();
}

void Button::onPointerClick(PointerEvent& e) {
  // Checked at click time, so a button disabled after the press stays silent.
  if (e.button != 0 || !isInteractable()) return;
  onClick.fire();
}

}  // namespace cb
