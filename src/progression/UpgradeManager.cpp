/*
 * Runs a panel that reveals the unit cards one by one, shows the chosen type's current and
 * next-level values, and trades collected cards and coins for one level. A choice travels from
 * ShowInfo through UpdateInfo into the fillBar routine, with Id naming the card throughout.
 * fillBar works out the cost and the cards needed and leaves them in members, and Upgrade later
 * spends exactly those amounts. Counts, coins and levels are kept in the profile, while the
 * displayed values come from the chosen card's mstat.
 */
#include "progression/UpgradeManager.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "battle/Stats.h"
#include "frontend/BGM.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/Card.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
constexpr float kRevealSeconds = 0.05f;  // before the first card, and between cards
constexpr float kAdDelaySeconds = 0.7f;

}  // namespace

ProfileStore& UpgradeManager::store() const { return object().scene().engine().profile(); }

// Null when Id is outside the list, since ShowInfo stores its argument unchecked. With 7 cards, 0
// to 6 pass the range test, and 7 or -1 give null, so callers test the result.
Card* UpgradeManager::chosen() const {
  if (Id < 0 || std::size_t(Id) >= cards.size()) return nullptr;
  return cards[std::size_t(Id)].get();
}

// ---- Opening --------------------------------------------------------------------------------

void UpgradeManager::onCreate() {
  // The list comes first because showCards walks it.
  Card::copyRoster(cards, "upgrade panel '" + object().path() + "'");
  startRoutine(showCards());
}

void UpgradeManager::onEnable() {
  // The balance shows from the start, not only once a card is picked.
  setText(tCash, std::to_string(keys::coins(keys::CoinsReader::Other).read(store())));
  // The string matches the method name registered at the end of the file, so the two change
  // together.
  callLater("diaoyong", kAdDelaySeconds);
}

Routine UpgradeManager::showCards() {
  co_await wait(kRevealSeconds);
  // The loop keeps its place in cards across the waits, so the list must not be resized while the
  // reveal runs. With the wait before the loop, the first card appears after about 0.1 s and the
  // third after about 0.2 s.
  for (const Ref<Card>& card : cards) {
    co_await wait(kRevealSeconds);
    if (card) card->object().setActive(true);
  }
}

void UpgradeManager::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

// ---- Choosing a card ------------------------------------------------------------------------

void UpgradeManager::ShowInfo(int id) {
  // Stored before UpdateInfo, which finds the card through Id.
  Id = id;
  BGM::click();
  setActive(InfoPanel, true);
  UpdateInfo();
}

void UpgradeManager::UpdateInfo() {
  // Cleared before the lookup, so the early return below leaves the button disabled. Only fillBar
  // enables it again.
  setActive(Hint, false);
  if (UpgradeBtn) UpgradeBtn->interactable = false;
  setFill(FillBar, 0.f);
  // Read afresh because Upgrade also ends up here, with coins just spent.
  setText(tCash, std::to_string(keys::coins(keys::CoinsReader::Other).read(store())));

  Card* card = chosen();
  const Stats* s = card ? card->mstat.get() : nullptr;
  if (!s) {
    spdlog::error("upgrade panel '{}': card {} does not exist or has no unit type yet; there are {} cards",
                  object().path(), Id, cards.size());
    return;
  }
  // The current values.
  setText(LevelText, "等级 " + std::to_string(s->level));
  if (AvatarImg) AvatarImg->sprite = s->avatar;
  setText(CardNameText, s->Name);
  Card::showValues(*s, DamageText, HealthText, RangeText, SpeedText, DmgFillBar, HealthFillBar, RangeFillBar,
                   SpeedFillBar);
  // The next level's values, by the same scaling one level up.
  const Stats::Effective next = Stats::atLevel(*s, s->level + 1);
  // The texts show the gain and the second bars the full next value: damage going from 20 to 25
  // reads "+5", while its bar is filled for 25.
  setText(DamageText2, "+" + Card::valueText(next.dmg - s->dmg));
  setText(HealthText2, "+" + Card::valueText(next.health - s->health));
  setText(RangeText2, "+" + Card::valueText(next.range - s->range));
  setText(SpeedText2, "+" + Card::valueText(next.movSpeed - s->movSpeed));
  setFill(DmgFillBar2, next.dmg / Card::kBarDamage);
  setFill(HealthFillBar2, next.health / Card::kBarHealth);
  setFill(RangeFillBar2, next.range / Card::kBarRange);
  setFill(SpeedFillBar2, next.movSpeed / Card::kBarSpeed);
  setText(CostText, std::to_string(s->price));
  // An earlier run still climbing would otherwise write to the same bar as the new one.
  if (fill_) stopRoutine(fill_);
  fill_ = startRoutine(fillBar(s->id));
}

Routine UpgradeManager::fillBar(int id) {
  const Card* card = chosen();
  const int level = card && card->mstat ? card->mstat->level : 1;
  // 1. The cost and the cards.
  const int found = keys::cardsFound(id).read(store());
  const int n = Card::cardsNeededAt(level);
  // Kept in members for Upgrade, as is CardsNeeded below.
  CostToUpgrade = Card::kUpgradeCoinsPerCard * n;
  setText(tCost, std::to_string(CostToUpgrade));
  CardsNeeded = n;
  setText(RemainingCardsText, std::to_string(found) + "/" + std::to_string(n));
  // Divided as floats: 3 of 4 cards gives 0.75, where integers would give 0. A surplus such as 6
  // of 4 stays at 1.
  const float target = std::clamp(float(found) / float(n), 0.f, 1.f);
  // 2. Enough cards: the upgrade can be bought.
  if (found >= n) {
    // Only the cards are tested here. Coins are checked on the press, so a player short of them
    // gets the message instead of a dead button.
    if (UpgradeBtn) UpgradeBtn->interactable = true;
    setActive(Hint, true);
  }
  // 3. The bar runs up.
  co_await Card::runBar(FillBar, target);
}

// ---- Upgrading ------------------------------------------------------------------------------

void UpgradeManager::Upgrade() {
  BGM::click();
  ProfileStore& profile = store();
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);
  // Having exactly the cost is enough and leaves 0 coins.
  if (coins.read(profile) < CostToUpgrade) {
    setActive(InsufficentCoins, true);
    return;
  }
  Card* card = chosen();
  const Stats* s = card ? card->mstat.get() : nullptr;
  if (!s) {
    spdlog::error("upgrade panel '{}': no card {} to upgrade", object().path(), Id);
    return;
  }
  const int id = s->id;
  const int level = s->level;
  // With 4 cards needed, a cost of 200 and level 2, a player holding 9 cards and 250 coins ends
  // with 5 cards, 50 coins and level 3. The single save follows all three changes.
  keys::cardsFound(id).add(profile, -CardsNeeded);
  coins.add(profile, -CostToUpgrade);
  keys::unitLevel(id).write(profile, level + 1);
  profile.save();
  // The card refreshes first because the panel takes its level and values from the card's mstat.
  card->UpdateInfo();
  UpdateInfo();
  setActive(CardUpgraded, true);
}

CB_COMPONENT(UpgradeManager, t) {
  t.field("cards", &UpgradeManager::cards);
  t.field("InfoPanel", &UpgradeManager::InfoPanel);
  t.field("AvatarImg", &UpgradeManager::AvatarImg);
  t.field("CardNameText", &UpgradeManager::CardNameText);
  t.field("HealthText", &UpgradeManager::HealthText);
  t.field("SpeedText", &UpgradeManager::SpeedText);
  t.field("DamageText", &UpgradeManager::DamageText);
  t.field("RangeText", &UpgradeManager::RangeText);
  t.field("HealthText2", &UpgradeManager::HealthText2);
  t.field("SpeedText2", &UpgradeManager::SpeedText2);
  t.field("DamageText2", &UpgradeManager::DamageText2);
  t.field("RangeText2", &UpgradeManager::RangeText2);
  t.field("LevelText", &UpgradeManager::LevelText);
  t.field("UpgradeBtn", &UpgradeManager::UpgradeBtn);
  t.field("HealthFillBar", &UpgradeManager::HealthFillBar);
  t.field("DmgFillBar", &UpgradeManager::DmgFillBar);
  t.field("RangeFillBar", &UpgradeManager::RangeFillBar);
  t.field("SpeedFillBar", &UpgradeManager::SpeedFillBar);
  t.field("HealthFillBar2", &UpgradeManager::HealthFillBar2);
  t.field("DmgFillBar2", &UpgradeManager::DmgFillBar2);
  t.field("RangeFillBar2", &UpgradeManager::RangeFillBar2);
  t.field("SpeedFillBar2", &UpgradeManager::SpeedFillBar2);
  t.field("CostText", &UpgradeManager::CostText);
  t.field("FillBar", &UpgradeManager::FillBar);
  t.field("RemainingCardsText", &UpgradeManager::RemainingCardsText);
  t.field("Hint", &UpgradeManager::Hint);
  t.field("tCost", &UpgradeManager::tCost);
  t.field("tCash", &UpgradeManager::tCash);
  t.field("CostToUpgrade", &UpgradeManager::CostToUpgrade).atLeast(0);
  t.field("InsufficentCoins", &UpgradeManager::InsufficentCoins);
  t.field("CardUpgraded", &UpgradeManager::CardUpgraded);
  t.field("Id", &UpgradeManager::Id).atLeast(0);
  // The bound matches the member's initial 1; fillBar overwrites the value whenever a card is
  // shown.
  t.field("CardsNeeded", &UpgradeManager::CardsNeeded).atLeast(1);
  t.method("ShowInfo", &UpgradeManager::ShowInfo);
  t.method("UpdateInfo", &UpgradeManager::UpdateInfo);
  t.method("Upgrade", &UpgradeManager::Upgrade);
  t.method("diaoyong", &UpgradeManager::diaoyong);
}

}  // namespace cb
