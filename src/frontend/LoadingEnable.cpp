#include "frontend/LoadingEnable.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"

namespace cb {

void loadingEnable::start() { invoke("dispear", kShowSeconds); }

void loadingEnable::dispear() { gameObject().setActive(false); }

CB_COMPONENT(loadingEnable, t) { t.method("dispear", &loadingEnable::dispear); }

}  // namespace cb
