/*
 * Fills one unit card from the Stats record on its own object and from the player's profile, and
 * holds the helpers the card screens share. UpdateInfo refreshes the record, writes the texts,
 * picture and lock, then starts fillBar, which compares collected with needed cards and hands the
 * bar to runBar. The record must name its unit type before UpdateInfo runs; copyRoster keeps that
 * order for a whole list of cards. The handle C ties the refreshes together, so a new one replaces
 * the running fill.
 */
#include "progression/Card.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "battle/GameCharacters.h"
#include "battle/Stats.h"
#include "frontend/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
// The step is per frame, not per second, so a full bar takes about 100 frames, some 1.7 seconds at
// 60 frames a second.
constexpr float kFillStep = 0.01f;     // bar fill added each frame
constexpr float kFillPauseSeconds = 0.1f;

}  // namespace

void Card::onEnable() { UpdateInfo(); }

void Card::UpdateInfo() {
  mstat = object().get<Stats>();
  Stats* s = mstat.get();
  if (!s) {
    spdlog::error("unit card '{}' has no Stats record; add one so the card knows its unit type", object().path());
    return;
  }
  // Comes before the reads below, so the card shows the refreshed record.
  s->UpdateInfo();
  avatar = s->avatar;
  if (AvatarImg) AvatarImg->sprite = avatar;
  if (priceText) priceText->text = std::to_string(s->price);
  if (levelText) levelText->text = "等级 " + std::to_string(s->level);

  if (!isDeckCard) {
    Button* button = object().get<Button>();
    if (keys::isUnitTypeUnlocked(object().scene().engine().profile(), s->id)) {
      locked = false;
      setActive(xLock, false);
      if (button) button->interactable = true;
    } else {
      setActive(xLock, true);
      if (effectBtn && button) button->interactable = false;
    }
  }

  // A fill still running is stopped first; two of them would write different values to the same
  // bar.
  if (C) stopRoutine(C);
  C = startRoutine(fillBar());
}

// Before the first UpdateInfo mstat can still be empty, so the object's own record is looked up
// instead.
int Card::unitId() const {
  const Stats* s = mstat ? mstat.get() : object().get<Stats>();
  return s ? s->id : -1;
}

Routine Card::fillBar() {
  const Stats* s = mstat.get();
  if (!s) co_return;
  const ProfileStore& store = object().scene().engine().profile();
  // 1. From empty, with no hint.
  setActive(Hint, false);
  if (FillBar) FillBar->setFillAmount(0.f);
  // 2. Collected against needed.
  const int found = keys::cardsFound(s->id).read(store);
  CardsNeeded = cardsNeededAt(s->level);
  if (cardNameText) cardNameText->text = LanguageManager::getLanguageText(s->Name);
  if (RemainingCardsText) RemainingCardsText->text = std::to_string(found) + "/" + std::to_string(CardsNeeded);
  // The division relies on cardsNeededAt returning at least 1. 5 cards of 20 give 0.25; 30 of 20
  // are cut to 1, while the text still reads 30/20.
  const float target = std::clamp(float(found) / float(CardsNeeded), 0.f, 1.f);
  if (found >= CardsNeeded) setActive(Hint, true);
  // 3. The bar runs up to it.
  co_await runBar(FillBar, target);
}

// Counts from 0 whatever the bar shows, so callers empty it first. With a target of 0 the loop is
// skipped and only the pause runs. The Ref is taken by value because the routine lives on across
// frames.
Routine Card::runBar(Ref<Image> bar, float target) {
  for (float fill = 0.f; fill < target;) {
    fill += kFillStep;
    setFill(bar, std::min(fill, target));
    co_await nextFrame();
  }
  co_await wait(kFillPauseSeconds);
}

void Card::showValues(const Stats& s, const Ref<Text>& damage, const Ref<Text>& health, const Ref<Text>& range,
                      const Ref<Text>& speed, const Ref<Image>& damageBar, const Ref<Image>& healthBar,
                      const Ref<Image>& rangeBar, const Ref<Image>& speedBar) {
  setText(damage, valueText(s.dmg));
  setText(health, valueText(s.health));
  setText(range, valueText(s.range));
  setText(speed, valueText(s.movSpeed));
  // A value over its fixed maximum: 55 damage against 110 gives 0.5.
  setFill(damageBar, s.dmg / kBarDamage);
  setFill(healthBar, s.health / kBarHealth);
  setFill(rangeBar, s.range / kBarRange);
  setFill(speedBar, s.movSpeed / kBarSpeed);
}

// Rounds to hundredths before formatting: 2.236 becomes 224 / 100 and prints as 2.24.
std::string Card::valueText(float v) { return formatFloat(std::round(v * 100.f) / 100.f); }

int Card::cardsNeededAt(int level) {
  // A roster with a zero or negative entry would make every count "ready"; one card is the least.
  const int n = GameCharacters::instance ? GameCharacters::instance->cardsNeeded(level) : 1;
  return std::max(n, 1);
}

void Card::copyRoster(const std::vector<Ref<Card>>& cards, const std::string& screen) {
  const GameCharacters* roster = GameCharacters::instance;
  if (!roster) {
    spdlog::error("{}: there is no unit roster (GameCharacters) in this run; place templates/roster.json in the scene",
                  screen);
    return;
  }
  // The shorter list sets the end: with 12 cards and 10 unit types, cards 10 and 11 stay
  // untouched.
  const std::size_t n = std::min(cards.size(), std::size_t(roster->count()));
  for (std::size_t k = 0; k < n; ++k) {
    Card* card = cards[k].get();
    const Stats* unit = roster->templateStats(int(k));
    if (!card || !unit) continue;
    Stats* own = card->object().get<Stats>();
    if (!own) {
      spdlog::error("{}: unit card '{}' has no Stats record", screen, card->object().path());
      continue;
    }
    // The copy must come before UpdateInfo, which shows what this record holds.
    own->copyStats(*unit);
    card->UpdateInfo();
  }
}

CB_COMPONENT(Card, t) {
  t.field("levelText", &Card::levelText);
  t.field("cardNameText", &Card::cardNameText);
  t.field("FillBar", &Card::FillBar);
  t.field("RemainingCardsText", &Card::RemainingCardsText);
  t.field("AvatarImg", &Card::AvatarImg);
  t.field("avatar", &Card::avatar);
  t.field("Hint", &Card::Hint);
  t.field("mstat", &Card::mstat);
  t.field("xLock", &Card::xLock);
  t.field("priceText", &Card::priceText);
  t.field("locked", &Card::locked);
  t.field("effectBtn", &Card::effectBtn);
  t.field("isDeckCard", &Card::isDeckCard);
  t.field("CardsNeeded", &Card::CardsNeeded).atLeast(1);
  t.method("UpdateInfo", &Card::UpdateInfo);
}

}  // namespace cb
