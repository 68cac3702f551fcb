/*
 * Turns an object on or off to suit the language current at each call.
 */
#include "frontend/Chinese_show.h"

#include "frontend/LanguageManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

void Chinese_show::showorhide() {
  // Only code 1 counts as Chinese; any other, such as 2, activates english_show objects.
  const bool chinese = LanguageManager::getLanguageType() == 1;
  object().setActive(chinaShow == showType::chinese_show ? chinese : !chinese);
}

CB_COMPONENT(Chinese_show, t) {
  t.field("chinaShow", &Chinese_show::chinaShow);
  t.method("showorhide", &Chinese_show::showorhide);
}

}  // namespace cb
