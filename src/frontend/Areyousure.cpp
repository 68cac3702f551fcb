/*
 * Each opening schedules a delayed call by name, which passes the request to the ad manager if one
 * exists at that moment.
 */
#include "frontend/Areyousure.h"

#include "ads/ADManager.h"
#include "platform/scene/Registry.h"

namespace cb {

namespace {
constexpr float kAdDelaySeconds = 0.7f;

void askForInterstitial() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}
}  // namespace

void Areyousure::onEnable() { callLater("diaoyong", kAdDelaySeconds); }
void Areyousure::diaoyong() { askForInterstitial(); }

void s::onEnable() { callLater("diaoyong", kAdDelaySeconds); }
void s::diaoyong() { askForInterstitial(); }

// The registered name has to match the string given to callLater.
CB_COMPONENT(Areyousure, t) { t.method("diaoyong", &Areyousure::diaoyong); }
CB_COMPONENT(s, t) { t.method("diaoyong", &s::diaoyong); }

}  // namespace cb
