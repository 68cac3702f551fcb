/*
 * Hands its own object to the language manager once, or does nothing when none exists.
 */
#include "frontend/TranslateObject.h"

#include "frontend/LanguageManager.h"
#include "platform/scene/Registry.h"

namespace cb {

void TranslateObject::onFirstFrame() {
  if (LanguageManager::_instance) LanguageManager::_instance->changeTextPart(object());
}

CB_COMPONENT(TranslateObject, t) {}

}  // namespace cb
