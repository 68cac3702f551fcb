/*
 * Shows a unit type's name and picture on a card, then stores the type's unlock in the profile and
 * reveals the card as unlocked. Both stages use id, and shown_ remembers whether the roster lookup
 * has succeeded, so a card created before the roster gets a second try in CheckCard. The profile
 * is written first, and the visuals depend on what it reads back.
 */
#include "progression/XpCard.h"

#include <spdlog/spdlog.h>

#include "battle/GameCharacters.h"
#include "frontend/LanguageManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
const glm::vec4 kUnlockedOutline{0.f, 1.f, 0.f, 1.f};
}  // namespace

void xpCard::onCreate() {
  anim = object().get<Animator>();
  shown_ = showUnitType();
}

bool xpCard::showUnitType() {
  const GameCharacters* roster = GameCharacters::instance;
  const Stats* type = roster ? roster->templateStats(id) : nullptr;
  if (!type) {
    // A missing roster passes silently because CheckCard tries again later; a roster that lacks
    // this id gets the warning.
    if (roster)
      spdlog::warn("reward track card '{}': unit type {} is not in the roster (ids 0 to {})", object().path(), id,
                   roster->count() - 1);
    return false;
  }
  if (cardNameText) cardNameText->text = LanguageManager::getLanguageText(type->Name);
  if (AvatarImg) AvatarImg->sprite = type->avatar;
  return true;
}

void xpCard::CheckCard() {
  if (id < 0) {
    spdlog::error("reward track card '{}': unit type {} does not exist (ids start at 0); nothing is unlocked",
                  object().path(), id);
    return;
  }
  // A roster that woke after the card: the name and picture come now.
  if (!shown_) shown_ = showUnitType();
  ProfileStore& store = object().scene().engine().profile();
  keys::uCard(id).write(store, keys::kFlagSet);
  store.save();
  // The reveal depends on the stored value, not on the attempt to write it, so the card does not
  // look unlocked while the profile reads otherwise.
  if (keys::uCard(id).read(store) != keys::kFlagSet) return;
  if (Lock) Lock->setActive(false);
  if (anim) anim->setTrigger("Pop");
  if (auto* outline = object().get<Outline>()) {
    outline->setEnabled(true);
    outline->effectColor = kUnlockedOutline;
  }
}

CB_COMPONENT(xpCard, t) {
  t.field("cardNameText", &xpCard::cardNameText);
  t.field("Lock", &xpCard::Lock);
  t.field("anim", &xpCard::anim);
  t.field("AvatarImg", &xpCard::AvatarImg);
  t.field("id", &xpCard::id).atLeast(0);
  t.method("CheckCard", &xpCard::CheckCard);
}

}  // namespace cb
