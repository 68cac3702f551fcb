#include "progression/CardChest.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "battle/GameCharacters.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardBox.h"

namespace cb {

namespace {

void showText(const Ref<Text>& t, bool on) {
  if (t) t->object().setActive(on);
}

const GameCharacters* roster() { return GameCharacters::instance; }

}  // namespace

ProfileStore& CardChest::store() const { return object().scene().engine().profile(); }

// ---- Draws and texts ------------------------------------------------------------------------

std::string CardChest::positionText(int chestType, int count) {
  return std::to_string(chestType - count + 2) + " / " + std::to_string(chestType + 1);
}

std::pair<int, int> CardChest::cardRange(int count) {
  if (count == 2) return {20, 99};
  if (count == 3) return {30, 499};
  return {1, 49};
}

std::optional<std::pair<int, int>> CardChest::coinRange(int chestType) {
  if (chestType == 0) return std::pair{50, 250};
  if (chestType == 1 || chestType == 2) return std::pair{100, 500};
  return std::nullopt;
}

int CardChest::drawCardType(const ProfileStore& store, int types) {
  if (types <= 0) return 0;
  int id = 0;
  do {
    id = Random::range(0, types);
  } while (!keys::isUnitTypeUnlocked(store, id));
  return id;
}

int CardChest::cardsNeededNow() {
  Level = keys::unitLevel(cardId).read(store());
  CardsNeeded = roster() ? roster()->cardsNeeded(Level) : 1;
  return CardsNeeded;
}

// ---- Activation and buttons -----------------------------------------------------------------

void CardChest::onEnable() {
  count = Chesttype + 1;
  startRoutine(UnlockChest());
  callLater("diaoyong", 0.7f);
}

void CardChest::OK() {
  if (count <= 0)
    startRoutine(GetfillCoins());
  else
    startRoutine(UnlockChest());
}

void CardChest::Get() {
  if (count > 0) {
    startRoutine(UnlockChest());
  } else {
    count = Chesttype + 1;
    object().setActive(false);
  }
}

void CardChest::doubleOK() {
  ADManager::Action again = [this] {
    if (!running()) return;  // the panel closed while the video played
    // Once per reward: the buttons go until the doubled reward is shown.
    setActive(OkBtn, false);
    setActive(DoubleBtn, false);
    if (count <= 0) {
      Cashtogive *= 2;
      OK();
    } else {
      keys::cardsFound(cardId).add(store(), numCards);
      store().save();
      numCards *= 2;
      startRoutine(GetfillBar());
    }
  };
  if (ADManager::_instance)
    ADManager::_instance->showVideo(ADManager::whileAlive(*this, std::move(again)), nullptr);
  else
    again();  // no ad manager in this run: as with adverts off, no video comes first
}

void CardChest::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

// ---- Next reward ----------------------------------------------------------------------------

Routine CardChest::UnlockChest() {
  // 1. Nothing to press while the next reward comes up.
  setActive(nextbtn, false);
  setActive(OkBtn, false);
  setActive(DoubleBtn, false);
  setActive(CharacterCard, false);
  setActive(CoinsCard, false);
  co_await endOfFrame();
  // 2. Where this reward stands among the chest's.
  setText(reaminigRewardsText, positionText(Chesttype, count));
  setText(cardsFoundText, "");
  // 3. Cards while more than the coins are left, then the coins.
  if (count > 1) {
    UnlockCards();
    setText(OkBtnText, "下一个");
  } else {
    setText(OkBtnText, "确认");
    setText(DoubleText, "双倍领取");
    GiveCash();
  }
  // 4. One reward fewer left.
  count -= 1;
}

void CardChest::UnlockCards() {
  ProfileStore& profile = store();
  // 1. Only available unit types are drawn.
  setActive(CharacterCard, true);
  const int types = roster() ? roster()->count() : 0;
  if (types == 0) spdlog::warn("chest '{}': no unit roster is loaded; the card reward is for unit type 0", object().path());
  cardId = drawCardType(profile, types);
  // 2. The picture and the count, by the rewards left.
  const Stats* type = roster() ? roster()->templateStats(cardId) : nullptr;
  if (AvatarImg && type) AvatarImg->sprite = type->avatar;
  const auto [low, high] = cardRange(count);
  numCards = Random::range(low, high);
  // 3. Credited at once; the display follows.
  keys::cardsFound(cardId).add(profile, numCards);
  profile.save();
  // 4. The card display.
  startRoutine(fillBar());
}

Routine CardChest::countUp(int amount, bool cards, float step) {
  // Shown before each step; the first value past the amount ends the run, so the last one shown
  // is the amount itself.
  for (int k = 0; k <= amount;) {
    setText(cardsFoundText, std::to_string(k));
    const int d = amount - k;
    k += cards ? RewardBox::cardStep(d) : RewardBox::cashStep(d);
    co_await wait(step);
  }
}

Routine CardChest::growBar(float target) {
  float fill = 0.f;
  setFill(FillBar, fill);
  while (fill < target) {
    fill = std::min(fill + 0.01f, target);
    setFill(FillBar, fill);
    co_await wait(0.02f);
  }
}

Routine CardChest::fillBar() {
  const Stats* type = roster() ? roster()->templateStats(cardId) : nullptr;
  // 1. The card and the counter hidden, the bar empty.
  setActive(Hint, false);
  showText(cardsFoundText, false);
  setFill(FillBar, 0.f);
  co_await wait(0.1f);
  // 2. Progress toward the next upgrade; the collected count already holds this reward.
  const int collected = keys::cardsFound(cardId).read(store());
  cardsNeededNow();
  setText(cardLevelText, "等级 " + std::to_string(Level));
  setText(cardNameText, type ? type->Name : std::string());
  setText(cardNeededText, std::to_string(collected) + "/" + std::to_string(CardsNeeded));
  i = CardsNeeded > 0 ? std::clamp(float(collected) / float(CardsNeeded), 0.f, 1.f) : 1.f;
  if (collected >= CardsNeeded) setActive(Hint, true);
  co_await wait(0.5f);
  // 3. The counter runs up to the cards.
  showText(cardsFoundText, true);
  co_await countUp(numCards, true, 0.01f);
  // 4. The bar grows to the progress, then the buttons.
  co_await growBar(i);
  co_await wait(0.1f);
  setActive(OkBtn, true);
  setActive(DoubleBtn, true);
}

void CardChest::GiveCash() {
  // 1. The coins of this chest size, in tens.
  setActive(CoinsCard, true);
  if (const auto range = coinRange(Chesttype)) Cashtogive = Random::range(range->first, range->second);
  Cashtogive = Cashtogive / 10 * 10;
  startRoutine(fillCoins());
}

Routine CardChest::fillCoins() {
  // 2. The balance before the reward.
  showText(cardsFoundText, false);
  tCash = keys::coins(keys::CoinsReader::Other).read(store());
  setText(TotalCashText, std::to_string(tCash));
  co_await wait(0.1f);
  showText(cardsFoundText, true);
  co_await wait(0.1f);
  // 3. The counter runs up to the coins.
  co_await countUp(Cashtogive, false, 0.02f);
  // 4. Nothing is credited until OK or the doubled coins.
  setActive(OkBtn, true);
  setActive(DoubleBtn, true);
}

Routine CardChest::GetfillCoins() {
  // The credit runs once: the buttons stay away until the panel closes.
  setActive(OkBtn, false);
  setActive(DoubleBtn, false);
  setActive(highlightCash, true);
  setText(TotalCashText, "+" + std::to_string(Cashtogive));
  co_await wait(1.2f);
  // Credited onto the balance as it stands now, so coins that came in while the chest counted
  // (the bonus chest can open over it) are kept.
  const keys::IntKey coins = keys::coins(keys::CoinsReader::Other);
  coins.add(store(), Cashtogive);
  store().save();
  setText(TotalCashText2, std::to_string(coins.read(store())));
  setActive(highlightCash, false);
  co_await wait(0.1f);
  Get();
}

Routine CardChest::GetfillBar() {
  co_await countUp(numCards, true, 0.01f);
  const int collected = keys::cardsFound(cardId).read(store());
  cardsNeededNow();
  i = CardsNeeded > 0 ? std::clamp(float(collected) / float(CardsNeeded), 0.f, 1.f) : 1.f;
  setText(cardNeededText, std::to_string(collected) + "/" + std::to_string(CardsNeeded));
  if (collected >= CardsNeeded) setActive(Hint, true);
  co_await growBar(i);
  co_await wait(0.1f);
  setActive(OkBtn, false);
  setActive(DoubleBtn, false);
  setActive(nextbtn, true);
}

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(CardChest, t) {
  t.field("AvatarImg", &CardChest::AvatarImg);
  t.field("Chesttype", &CardChest::Chesttype).atLeast(0);
  t.field("cardId", &CardChest::cardId).atLeast(0);
  t.field("numCards", &CardChest::numCards).atLeast(0);
  t.field("cardNameText", &CardChest::cardNameText);
  t.field("reaminigRewardsText", &CardChest::reaminigRewardsText);
  t.field("cardLevelText", &CardChest::cardLevelText);
  t.field("cardNeededText", &CardChest::cardNeededText);
  t.field("cardsFoundText", &CardChest::cardsFoundText);
  t.field("FillBar", &CardChest::FillBar);
  t.field("Hint", &CardChest::Hint);
  t.field("CharacterCard", &CardChest::CharacterCard);
  t.field("CoinsCard", &CardChest::CoinsCard);
  t.field("TotalCashText", &CardChest::TotalCashText);
  t.field("TotalCashText2", &CardChest::TotalCashText2);
  t.field("highlightCash", &CardChest::highlightCash);
  t.field("Cashtogive", &CardChest::Cashtogive).atLeast(0);
  t.field("nextbtn", &CardChest::nextbtn);
  t.field("OkBtn", &CardChest::OkBtn);
  t.field("DoubleBtn", &CardChest::DoubleBtn);
  t.field("OkBtnText", &CardChest::OkBtnText);
  t.field("DoubleText", &CardChest::DoubleText);
  t.field("Isdouble", &CardChest::Isdouble);
  t.field("multiple", &CardChest::multiple);
  t.method("OK", &CardChest::OK);
  t.method("Get", &CardChest::Get);
  t.method("doubleOK", &CardChest::doubleOK);
  t.method("diaoyong", &CardChest::diaoyong);
}

}  // namespace cb
