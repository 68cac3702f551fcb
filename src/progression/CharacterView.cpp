/*
 * Runs the character screen, where the player looks through the unit cards and buys locked types
 * with coins. On the first frame the roster is copied into the cards, and after a short wait the
 * first one is shown. ShowInfo, NextCard and PreCard change Id and then call UpdateInfo, which
 * redraws the details of the chosen card and starts its cards bar. Id is the shared state: it
 * indexes both the cards and the models, so the two lists must be in the same order. UnLock
 * charges the player, saves, and then refreshes the card before the view.
 */
#include "progression/CharacterView.h"

#include <algorithm>
#include <string>

#include <glm/glm.hpp>
#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "battle/Stats.h"
#include "frontend/BGM.h"
#include "frontend/SceneTable.h"
#include "frontend/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "progression/Card.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
// Counted from each enabling of the view, not from the first frame.
constexpr float kAdDelaySeconds = 0.7f;
constexpr float kOpeningSeconds = 0.2f;
constexpr glm::vec4 kCardOutline{0.f, 1.f, 1.f, 1.f};         // cyan
constexpr glm::vec4 kChosenOutline{1.f, 0.92f, 0.016f, 1.f};  // yellow

}  // namespace

ProfileStore& CharacterView::store() const { return object().scene().engine().profile(); }

// Null both for an Id outside the list and for an empty slot in it, so callers need a single
// check.
Card* CharacterView::chosen() const {
  if (Id < 0 || std::size_t(Id) >= cards.size()) return nullptr;
  return cards[std::size_t(Id)].get();
}

// ---- Opening --------------------------------------------------------------------------------

void CharacterView::onEnable() { callLater("diaoyong", kAdDelaySeconds); }

void CharacterView::onFirstFrame() {
  // Comes first because the cards have to hold their unit types before showCards displays one.
  Card::copyRoster(cards, "character view '" + object().path() + "'");
  startRoutine(showCards());
  UpdateCoins();
}

Routine CharacterView::showCards() {
  // Set before the wait, so the first card replaces the scene's Id, yet a card picked during the
  // wait is the one UpdateInfo then shows.
  Id = 0;
  co_await wait(kOpeningSeconds);
  UpdateInfo();
}

void CharacterView::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

void CharacterView::UpdateCoins() {
  setText(coinText, std::to_string(keys::coins(keys::CoinsReader::Other).read(store())));
}

// ---- Choosing -------------------------------------------------------------------------------

void CharacterView::ShowInfo(int id) {
  // Taken without a range check; UpdateInfo finds no card for a bad id, logs it and leaves the
  // details as they were.
  Id = id;
  BGM::click();
  UpdateInfo();
}

void CharacterView::NextCard() { step(+1); }
void CharacterView::PreCard() { step(-1); }

void CharacterView::step(int by) {
  if (cards.empty()) return;
  const int count = int(cards.size());
  // Stops at both ends instead of wrapping: with 12 cards, a step on from 11 stays at 11.
  Id = std::clamp(Id + by, 0, count - 1);
  // Divided as floats, since whole numbers would give 0 for each card; card 3 of 12 sets 0.25.
  if (sc) sc->setValue(float(Id) / float(count));
  UpdateInfo();
  BGM::click();
}

void CharacterView::UpdateInfo() {
  // The hint comes back only in fillBar, once the card counts are known.
  setActive(Hint, false);
  setFill(FillBar, 0.f);
  // 1. The chosen card stands out.
  for (std::size_t k = 0; k < cards.size(); ++k)
    if (cards[k])
      if (Outline* o = cards[k]->object().get<Outline>())
        o->effectColor = int(k) == Id ? kChosenOutline : kCardOutline;

  Card* card = chosen();
  const Stats* s = card ? card->mstat.get() : nullptr;
  if (!s) {
    spdlog::error("character view '{}': card {} does not exist or has no unit type yet; there are {} cards",
                  object().path(), Id, cards.size());
    return;
  }
  // 2. A locked type of the buyable range offers itself for coins.
  const bool buyable = card->locked && s->id >= keys::kAlwaysUnlockedUnitTypes;
  // Types below kAlwaysUnlockedUnitTypes never show the button, even if their card is still marked
  // locked.
  setActive(BuyBtn, buyable);
  // The purchase price in coins, 400 for each unit of battle price: a type priced 5 shows 2000. A
  // type that is not for sale shows 0.
  setText(priceText, std::to_string(buyable ? Card::kPurchaseCoinsPerPrice * s->price : 0));
  // 3. Only the chosen type's model.
  for (const Ref<SceneObject>& model : Characters) setActive(model, false);
  // Id cannot be negative here, because chosen() returned a card. The list of models may be
  // shorter than the list of cards, hence the check of its own.
  if (std::size_t(Id) < Characters.size()) setActive(Characters[std::size_t(Id)], true);
  // 4. Its values.
  setText(LevelText, std::to_string(s->level));
  if (AvatarImg) AvatarImg->sprite = s->avatar;
  setText(CardNameText, LanguageManager::getLanguageText(s->Name));
  Card::showValues(*s, DamageText, HealthText, RangeText, SpeedText, DmgFillBar, HealthFillBar, RangeFillBar,
                   SpeedFillBar);
  // This is the battle price itself, not the coin price written to priceText above.
  setText(CostText, std::to_string(s->price));
  // The previous card's fill would otherwise go on writing to the same bar as the new one.
  if (fill_) stopRoutine(fill_);
  fill_ = startRoutine(fillBar(s->id));
}

// The card is read only before the bar starts, so no pointer to it is used after the routine
// suspends. Without a card, level 1 and locked are assumed.
Routine CharacterView::fillBar(int id) {
  const Card* card = chosen();
  const int level = card && card->mstat ? card->mstat->level : 1;
  const bool unlocked = card && !card->locked;
  // 1. The cards against the cards needed; the hint only for a type the player has.
  const int found = keys::cardsFound(id).read(store());
  // Never below 1, so the division for the target is defined. With 15 cards of 20 the bar runs to
  // 0.75 and the hint stays off.
  const int n = Card::cardsNeededAt(level);
  CardsNeeded = n;
  setText(RemainingCardsText, std::to_string(found) + "/" + std::to_string(n));
  const float target = std::clamp(float(found) / float(n), 0.f, 1.f);
  if (unlocked && found >= n) setActive(Hint, true);
  // 2. The bar runs up.
  co_await Card::runBar(FillBar, target);
}

// ---- Buying and leaving ---------------------------------------------------------------------

void CharacterView::UnLock() {
  BGM::click();
  Card* card = chosen();
  const Stats* s = card ? card->mstat.get() : nullptr;
  if (!s) {
    spdlog::error("character view '{}': no card {} to buy", object().path(), Id);
    return;
  }
  ProfileStore& profile = store();
  // The buy button only shows for a locked type; a call for a type the player already has
  // would take the coins for nothing.
  if (keys::isUnitTypeUnlocked(profile, s->id)) {
    spdlog::warn("character view: unit type {} ('{}') is already unlocked; nothing to buy", s->id, s->Name);
    return;
  }
  // The same formula as the price on the buy button, so both must change together.
  const int price = Card::kPurchaseCoinsPerPrice * s->price;
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);
  // Tested before anything is written, so a refusal leaves the profile unchanged. A balance equal
  // to the price is enough.
  if (coins.read(profile) < price) {
    setActive(InsufficentCoins, true);
    return;
  }
  // The charge and the unlock flag are both written before the one save, so they are stored
  // together.
  coins.add(profile, -price);
  keys::uCard(s->id).write(profile, keys::kFlagSet);
  profile.save();
  // The card goes first: its UpdateInfo looks up the unlock state again and clears locked, which
  // the view's UpdateInfo then reads to hide the buy button and allow the hint.
  card->UpdateInfo();
  UpdateInfo();
  UpdateCoins();
  setActive(CardUnlocked, true);
}

void CharacterView::Back() {
  if (BGM::instance) BGM::instance->BtnClickSFX2();
  // Switched on before the scene change is requested, so the loading picture covers the change.
  setActive(Loading, true);
  SceneManager::loadScene(kMainMenuScene);
}

CB_COMPONENT(CharacterView, t) {
  t.field("cards", &CharacterView::cards);
  t.field("AvatarImg", &CharacterView::AvatarImg);
  t.field("CardNameText", &CharacterView::CardNameText);
  t.field("HealthText", &CharacterView::HealthText);
  t.field("SpeedText", &CharacterView::SpeedText);
  t.field("DamageText", &CharacterView::DamageText);
  t.field("RangeText", &CharacterView::RangeText);
  t.field("LevelText", &CharacterView::LevelText);
  t.field("FillBar", &CharacterView::FillBar);
  t.field("RemainingCardsText", &CharacterView::RemainingCardsText);
  t.field("Hint", &CharacterView::Hint);
  // The scene's value gives way to 0 when showCards starts.
  t.field("Id", &CharacterView::Id).atLeast(0);
  t.field("Characters", &CharacterView::Characters);
  t.field("sc", &CharacterView::sc);
  t.field("Loading", &CharacterView::Loading);
  t.field("coinText", &CharacterView::coinText);
  t.field("BuyBtn", &CharacterView::BuyBtn);
  t.field("priceText", &CharacterView::priceText);
  t.field("CostText", &CharacterView::CostText);
  t.field("HealthFillBar", &CharacterView::HealthFillBar);
  t.field("DmgFillBar", &CharacterView::DmgFillBar);
  t.field("RangeFillBar", &CharacterView::RangeFillBar);
  t.field("SpeedFillBar", &CharacterView::SpeedFillBar);
  t.field("CardsNeeded", &CharacterView::CardsNeeded).atLeast(1);
  t.field("InsufficentCoins", &CharacterView::InsufficentCoins);
  t.field("CardUnlocked", &CharacterView::CardUnlocked);
  t.method("ShowInfo", &CharacterView::ShowInfo);
  t.method("NextCard", &CharacterView::NextCard);
  t.method("PreCard", &CharacterView::PreCard);
  t.method("UpdateInfo", &CharacterView::UpdateInfo);
  t.method("UpdateCoins", &CharacterView::UpdateCoins);
  t.method("UnLock", &CharacterView::UnLock);
  t.method("Back", &CharacterView::Back);
  t.method("diaoyong", &CharacterView::diaoyong);
}

}  // namespace cb
