#include "frontend/ComingSoon.h"

#include "frontend/BGM.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

namespace cb {

void ComingSoon::back() {
  // The character screens' back button has the second click sound.
  if (BGM::instance) BGM::instance->BtnClickSFX2();
  SceneManager::loadScene(kMainMenuScene);
}

CB_COMPONENT(ComingSoon, t) { t.method("back", &ComingSoon::back); }

}  // namespace cb
