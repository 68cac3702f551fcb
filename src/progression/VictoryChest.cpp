/*
 * Turns the stored win count into a chest button that is either locked or ready. The count is read
 * afresh through wins() each time, so text, bar and readiness follow the profile. OpenChest resets
 * it before refreshing the display, which therefore starts again from 0.
 */
#include "progression/VictoryChest.h"

#include <algorithm>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

int VictoryChest::wins() const {
  // Extra wins are cut off, so 7 wins with 5 needed read as 5. That is why IsChestReady can test
  // for equality.
  return std::clamp(keys::victoryChests().read(object().scene().engine().profile()), 0, VictoryToOpen);
}

void VictoryChest::onFirstFrame() {
  if (!IsChestReady()) setAvailable(false);
  UpdateText();
}

// A bar run stopped with the object would otherwise hold the bar for good.
void VictoryChest::onDisable() { filling = false; }

void VictoryChest::setAvailable(bool on) {
  if (!ChestBtn) return;
  ChestBtn->interactable = on;
  if (Animator* anim = ChestBtn->object().get<Animator>()) anim->setBool("available", on);
}

bool VictoryChest::IsChestReady() {
  const bool ready = wins() == VictoryToOpen;
  // Only switches the button on; onFirstFrame and OpenChest switch it off.
  if (ready) setAvailable(true);
  return ready;
}

void VictoryChest::UpdateText() {
  const int v = wins();
  setText(victoryProgressText, std::to_string(v) + " / " + std::to_string(VictoryToOpen));
  // A second run would fight over the same bar, so the one under way continues to the target it
  // was given.
  if (!filling) startRoutine(fillBar(float(v)));
}

void VictoryChest::OpenChest() {
  // Pressed by name too: a chest that is not ready gives nothing.
  if (!IsChestReady()) return;
  // Reaches storage with the chest's first card reward, which saves.
  keys::victoryChests().write(object().scene().engine().profile(), 0);
  setAvailable(false);
  UpdateText();
  setActive(RewardPanel, true);
}

Routine VictoryChest::fillBar(float x) {
  filling = true;
  const float target = x / float(VictoryToOpen);
  float fill = 0.f;
  setFill(victoryFillBar, fill);
  while (fill < target) {
    // Steps 0.01 per frame, so 3 of 5 wins takes about 60 frames to reach 0.6. The minimum stops
    // the last step from overshooting.
    fill = std::min(fill + 0.01f, target);
    setFill(victoryFillBar, fill);
    co_await nextFrame();
  }
  co_await wait(0.1f);
  filling = false;
}

CB_COMPONENT(VictoryChest, t) {
  t.field("ChestBtn", &VictoryChest::ChestBtn);
  t.field("victoryProgressText", &VictoryChest::victoryProgressText);
  t.field("VictoryToOpen", &VictoryChest::VictoryToOpen).atLeast(1);
  t.field("RewardPanel", &VictoryChest::RewardPanel);
  t.field("victoryFillBar", &VictoryChest::victoryFillBar);
  t.field("filling", &VictoryChest::filling);
  t.method("OpenChest", &VictoryChest::OpenChest);
  t.method("UpdateText", &VictoryChest::UpdateText);
}

}  // namespace cb
