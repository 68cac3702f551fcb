#include "ads/ADGGType.h"

#include "ads/ADManager.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(ADGGType, t) { t.method("iv", &ADGGType::iv); }

void ADGGType::onEnable() { invoke("iv", 0.01f); }

void ADGGType::iv() {
  if (ADManager::_instance && ADManager::_instance->ggtype == 0) gameObject().setActive(false);
}

}  // namespace cb
