#include "progression/RewardBox.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "battle/GameCharacters.h"
#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {

void showText(const Ref<Text>& t, bool on) {
  if (t) t->object().setActive(on);
}

}  // namespace

ProfileStore& RewardBox::store() const { return object().scene().engine().profile(); }

// ---- Activation and buttons -----------------------------------------------------------------

void RewardBox::onEnable() {
  startRoutine(UnlockChest());
  callLater("diaoyong", 0.7f);
}

void RewardBox::OK() {
  Rewarded = true;
  object().setActive(false);
}

void RewardBox::DoubleOK() {
  // The hand-out waits for the end of its first frame before it reads the fields, so doubling the
  // cards right after starting it makes the repeat hand out the doubled count.
  ADManager::Action handOutAgain = [this] {
    IsDouble = true;
    startRoutine(UnlockChest());
    numCards *= 2;
  };
  if (ADManager::_instance) {
    ADManager::_instance->showVideo(ADManager::whileAlive(*this, std::move(handOutAgain)), nullptr);
  } else {
    // No ad manager in this run: as with adverts off, the reward comes without a video.
    handOutAgain();
  }
}

void RewardBox::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

// ---- Counter steps --------------------------------------------------------------------------

int RewardBox::cashStep(int d) {
  if (d > 5000) return 1000;
  if (d > 2000) return 500;
  if (d > 1000) return 100;
  if (d > 500) return 50;
  if (d > 100) return 20;
  if (d > 10) return 10;
  return 1;
}

int RewardBox::cardStep(int d) {
  if (d > 100) return 20;
  if (d > 50) return 10;
  if (d > 10) return 5;
  return 1;
}

Routine RewardBox::countUp(int amount, bool cards) {
  // Shown before each step; the first value past the amount ends the run, so the last one shown
  // is the amount itself.
  for (int k = 0; k <= amount;) {
    setText(cardsFoundText, std::to_string(k));
    const int d = amount - k;
    k += cards ? cardStep(d) : cashStep(d);
    co_await wait(0.01f);
  }
}

// ---- Hand-out -------------------------------------------------------------------------------

Routine RewardBox::UnlockChest() {
  // 1. Nothing to press while the reward is handed out.
  setActive(OkBtn, false);
  setActive(DoubleBtn, false);
  setActive(nextBtn, false);
  setActive(CharacterCard, false);
  setActive(CoinsCard, false);
  co_await endOfFrame();
  // 2. The caller's fields are read from here on.
  setText(cardsFoundText, "");
  switch (mRewardType) {
    case RewardType::card: co_await UnlockCards(); break;
    case RewardType::coins: co_await GiveCash(); break;
    case RewardType::xp: co_await GiveXP(); break;
  }
}

Routine RewardBox::GiveCash() {
  setActive(CoinsCard, true);
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);
  // 1. The balance before the reward.
  showText(cardsFoundText, false);
  const int before = coins.read(store());
  setText(TotalCashText, std::to_string(before));
  co_await wait(0.1f);
  // 2. The counter appears.
  showText(cardsFoundText, true);
  co_await wait(0.1f);
  // 3. The counter runs up to the reward.
  co_await countUp(Cashtogive, false);
  // 4. The reward itself, highlighted.
  setActive(highlightCash, true);
  setText(TotalCashText, "+" + std::to_string(Cashtogive));
  co_await wait(1.2f);
  // 5. Credited onto the balance as it stands now, so a change made while the box was counting
  //    is kept.
  setText(TotalCashText2, std::to_string(before + Cashtogive));
  setActive(highlightCash, false);
  coins.add(store(), Cashtogive);
  store().save();
  co_await wait(0.1f);
  // 6. OK, or watch a video to double the reward.
  setActive(OkBtn, true);
  setActive(DoubleBtn, true);
}

Routine RewardBox::GiveXP() {
  setActive(XpCard, true);
  // 1. The counter hidden at first.
  showText(cardsFoundText, false);
  co_await wait(0.1f);
  // 2. The counter appears.
  showText(cardsFoundText, true);
  co_await wait(0.1f);
  // 3. The counter runs up to the reward.
  co_await countUp(Cashtogive, false);
  // 4. Credited onto the experience as it stands now.
  keys::xp().add(store(), Cashtogive);
  store().save();
  co_await wait(0.1f);
  // 5. OK, or watch a video to double the reward.
  setActive(OkBtn, true);
  setActive(DoubleBtn, true);
}

Routine RewardBox::UnlockCards() {
  ProfileStore& profile = store();
  if (cardId < 0) {
    spdlog::error("reward box: card reward for unit type {}; unit type ids start at 0. Nothing was handed out.",
                  cardId);
    setActive(OkBtn, true);
    co_return;
  }
  const Stats* type = GameCharacters::instance ? GameCharacters::instance->templateStats(cardId) : nullptr;
  if (!type) spdlog::warn("reward box: unit type {} is not in the roster; its cards are stored without a picture", cardId);
  // 1. A card of a locked unit type unlocks it.
  setActive(CharacterCard, true);
  if (keys::uCard(cardId).read(profile) != keys::kFlagSet) keys::uCard(cardId).write(profile, keys::kFlagSet);
  // 2. The unit type's picture.
  if (AvatarImg && type) AvatarImg->sprite = type->avatar;
  // 3. The cards added to those collected.
  keys::cardsFound(cardId).add(profile, numCards);
  profile.save();
  // 4. The card display.
  co_await fillBar();
}

Routine RewardBox::fillBar() {
  ProfileStore& profile = store();
  const GameCharacters* roster = GameCharacters::instance;
  const Stats* type = roster ? roster->templateStats(cardId) : nullptr;
  // 1. A fresh display, hint and counter hidden.
  setActive(Hint, false);
  showText(cardsFoundText, false);
  float fill = 0.f;
  if (FillBar) FillBar->setFillAmount(fill);
  co_await wait(0.1f);
  // 2. Progress toward the next upgrade; the collected count already holds this reward.
  Level = keys::unitLevel(cardId).read(profile);
  const int collected = keys::cardsFound(cardId).read(profile);
  setText(cardLevelText, "等级 " + std::to_string(Level));
  setText(cardNameText, type ? type->Name : std::string());
  CardsNeeded = roster ? roster->cardsNeeded(Level) : 1;
  setText(cardNeededText, std::to_string(collected) + "/" + std::to_string(CardsNeeded));
  // A type that needs no cards (0 in the table) is as good as full.
  const float target =
      CardsNeeded > 0 ? std::clamp(float(collected) / float(CardsNeeded), 0.f, 1.f) : 1.f;
  if (collected >= CardsNeeded) setActive(Hint, true);
  co_await wait(0.5f);
  // 3. The counter runs up to the cards of this reward.
  showText(cardsFoundText, true);
  co_await countUp(numCards, true);
  // 4. The bar fills toward the target.
  while (fill < target) {
    fill += 0.02f;
    if (FillBar) FillBar->setFillAmount(fill);
    co_await wait(0.01f);
  }
  co_await wait(0.1f);
  // 5. After the doubled cards only the next button remains.
  if (IsDouble) {
    setActive(nextBtn, true);
    IsDouble = false;
  } else {
    setActive(OkBtn, true);
    setActive(DoubleBtn, true);
  }
}

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(RewardBox, t) {
  t.field("AvatarImg", &RewardBox::AvatarImg);
  t.field("mRewardType", &RewardBox::mRewardType);
  t.field("cardId", &RewardBox::cardId).atLeast(0);
  t.field("numCards", &RewardBox::numCards).atLeast(0);
  t.field("cardNameText", &RewardBox::cardNameText);
  t.field("cardLevelText", &RewardBox::cardLevelText);
  t.field("cardNeededText", &RewardBox::cardNeededText);
  t.field("cardsFoundText", &RewardBox::cardsFoundText);
  t.field("FillBar", &RewardBox::FillBar);
  t.field("Hint", &RewardBox::Hint);
  t.field("CharacterCard", &RewardBox::CharacterCard);
  t.field("CoinsCard", &RewardBox::CoinsCard);
  t.field("XpCard", &RewardBox::XpCard);
  t.field("TotalCashText", &RewardBox::TotalCashText);
  t.field("TotalCashText2", &RewardBox::TotalCashText2);
  t.field("highlightCash", &RewardBox::highlightCash);
  t.field("Cashtogive", &RewardBox::Cashtogive).atLeast(0);
  t.field("OkBtn", &RewardBox::OkBtn);
  t.field("DoubleBtn", &RewardBox::DoubleBtn);
  t.field("nextBtn", &RewardBox::nextBtn);
  t.method("OK", &RewardBox::OK);
  t.method("DoubleOK", &RewardBox::DoubleOK);
  t.method("diaoyong", &RewardBox::diaoyong);
}

}  // namespace cb
