#include "progression/UpgradeNotification.h"

#include <string>

#include "battle/GameCharacters.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"
#include "progression/Card.h"
#include "progression/ProfileKeys.h"

namespace cb {

void UpgradeNotification::onPhysicsStep() {
  if (++i < kCountEverySteps) return;
  i = 0;
  CheckUpgrade();
}

void UpgradeNotification::CheckUpgrade() {
  // 1. Types with strictly more cards than they need: a type at exactly its need is ready on its
  //    card, but the badge waits for one more.
  const ProfileStore& store = object().scene().engine().profile();
  const int types = GameCharacters::instance ? GameCharacters::instance->count() : 0;
  notification = 0;
  for (int n = 0; n < types; ++n)
    if (keys::cardsFound(n).read(store) > Card::cardsNeededAt(keys::unitLevel(n).read(store))) ++notification;
  // 2. A badge already up only changes its number.
  const bool any = notification > 0;
  if (!(any && hint && hint->isActive())) {
    if (Animator* anim = object().get<Animator>()) anim->setBool("Highlight", any);
    if (hint) hint->setActive(any);
  }
  if (notificationText) notificationText->text = std::to_string(notification);
}

CB_COMPONENT(UpgradeNotification, t) {
  t.field("hint", &UpgradeNotification::hint);
  t.field("notificationText", &UpgradeNotification::notificationText);
  t.field("i", &UpgradeNotification::i).atLeast(0);
  t.field("notification", &UpgradeNotification::notification).atLeast(0);
  t.method("CheckUpgrade", &UpgradeNotification::CheckUpgrade);
}

}  // namespace cb
