/*
 * Raises a count shared by all objects, then lets iv, at once or delayed, compare it with the ad
 * manager's threshold.
 */
#include "ads/InertEnable.h"

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(InertEnable, t) {
  t.field("isdelay", &InertEnable::isdelay);
  t.method("iv", &InertEnable::iv);
}

int InertEnable::intime = 0;

void InertEnable::onEnable() {
  ++intime;
  if (isdelay)
    callLater("iv", 0.01f);
  else
    iv();
}

void InertEnable::iv() {
  spdlog::debug("{}==onenable{}", object().name, intime);
  // The present showing counts too: with startAdtime 3, the third already asks.
  if (ADManager::_instance && intime >= ADManager::_instance->startAdtime) ADManager::_instance->showInsert();
}

}  // namespace cb
