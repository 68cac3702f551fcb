/*
 * Shows or hides one child panel as the pointer enters, leaves or presses; every change goes
 * through show, which does nothing without a panel.
 */
#include "battle/ButtonStats.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(buttonStats, t) { t.field("stats", &buttonStats::stats); }

void buttonStats::onFirstFrame() {
  stats = object().findChild("Stats");
  show(false);
}

void buttonStats::onPointerEnter(PointerEvent&) { show(true); }
void buttonStats::onPointerExit(PointerEvent&) { show(false); }
void buttonStats::onPointerDown(PointerEvent&) { show(false); }

void buttonStats::show(bool on) {
  if (stats) stats->setActive(on);
}

}  // namespace cb
