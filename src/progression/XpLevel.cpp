/*
 * Hides the entry's hint on its first frame and registers cards and hint as fields.
 */
#include "progression/XpLevel.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

void xpLevel::onFirstFrame() {
  if (hint) hint->setActive(false);
}

CB_COMPONENT(xpLevel, t) {
  t.field("cards", &xpLevel::cards);
  t.field("hint", &xpLevel::hint);
}

}  // namespace cb
