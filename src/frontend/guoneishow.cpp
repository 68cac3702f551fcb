/*
 * The first frame branches on language type 1; the static flag is set before showing, so a later
 * instance leaves its own loading object as it stands.
 */
#include "frontend/guoneishow.h"

#include "frontend/LanguageManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

bool guoneishow::hasshow = false;

void guoneishow::onFirstFrame() {
  if (LanguageManager::getLanguageType() == 1) {
    object().setActive(true);
    if (loading && !hasshow) {
      hasshow = true;
      loading->setActive(true);
    }
  } else {
    object().setActive(false);
    if (loading) loading->setActive(false);
  }
}

CB_COMPONENT(guoneishow, t) { t.field("loading", &guoneishow::loading); }

}  // namespace cb
