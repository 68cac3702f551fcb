/*
 * Lets the player assign unit types to deck slots in two steps: Change remembers the slot in ID
 * and opens the select buttons, then Select puts a card in that slot and stores the choice. The
 * stored deck decides what is shown: UpdateCards reads it, copies each slot's unit type from the
 * matching card and hides that card in the list. On enabling, updateDeck copies the roster into
 * the cards before the first UpdateCards.
 */
#include "progression/DeckManager.h"

#include <algorithm>
#include <string>

#include <glm/glm.hpp>
#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "battle/Stats.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/Card.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
constexpr float kAdDelaySeconds = 0.7f;
constexpr glm::vec4 kSlotOutline{0.f, 1.f, 1.f, 1.f};          // cyan
constexpr glm::vec4 kChangingOutline{1.f, 0.92f, 0.016f, 1.f};  // yellow

void setOutline(const Ref<Card>& c, const glm::vec4& color) {
  if (c)
    if (Outline* o = c->object().get<Outline>()) o->effectColor = color;
}
void enableButton(const Ref<Card>& c, bool on) {
  if (c)
    if (Button* b = c->object().get<Button>()) b->setEnabled(on);
}
}  // namespace

ProfileStore& DeckManager::store() const { return object().scene().engine().profile(); }

void DeckManager::onEnable() {
  // -1 means no slot is being changed; Select returns at once until Change sets one.
  ID = -1;
  startRoutine(updateDeck());
  callLater("diaoyong", kAdDelaySeconds);
}

void DeckManager::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

Routine DeckManager::updateDeck() {
  // 1. The slots start hidden.
  for (const Ref<Card>& slot : Deck_cards) {
    setOutline(slot, kSlotOutline);
    if (slot) slot->object().setActive(false);
  }
  // 2. They appear one per frame.
  for (const Ref<Card>& slot : Deck_cards) {
    co_await endOfFrame();
    if (slot) slot->object().setActive(true);
  }
  // 3. The cards get their unit types, then the slots theirs.
  co_await endOfFrame();
  // The cards need their Stats before UpdateCards, which copies them into the slots and sums their
  // prices.
  Card::copyRoster(cards, "deck screen '" + object().path() + "'");
  UpdateCards();
}

void DeckManager::UpdateCards() {
  // 1. Every card shows, until its unit type turns out to be in a slot.
  for (const Ref<Card>& card : cards)
    if (card) card->object().setActive(true);
  // 2. Each slot takes its stored unit type.
  const ProfileStore& profile = store();
  int sum = 0;
  for (std::size_t s = 0; s < Deck_cards.size(); ++s) {
    const int slot = int(s);
    int t = keys::deckCard(slot).read(profile);
    if (t < 0 || std::size_t(t) >= cards.size() || !cards[std::size_t(t)]) {
      // A deck entry that names no card (an old or damaged profile): the slot shows its default
      // type, as the battle offers it; the entry is rewritten when the player changes the slot.
      spdlog::error("deck screen: profile key {} holds {}, which is not a unit type (0 to {}); slot {} shows unit type {}",
                    keys::deckCard(slot).name, t, int(cards.size()) - 1, slot, slot);
      t = slot;
      // If even the default card is missing, the slot keeps what it showed and adds nothing to the
      // sum.
      if (std::size_t(t) >= cards.size() || !cards[std::size_t(t)]) continue;
    }
    Card& card = *cards[std::size_t(t)];
    if (Deck_cards[s]) CopyCard(*Deck_cards[s], card);
    // Four slots priced 10, 20, 25 and 30 sum to 85, and the integer division 85 / 4 shows 21.
    if (const Stats* st = card.object().get<Stats>()) sum += st->price;
  }
  // 3. Whole battle gold, rounded down.
  if (AvgCostText) AvgCostText->text = std::to_string(Deck_cards.empty() ? 0 : sum / int(Deck_cards.size()));
}

// Copies b's Stats values into a's own component, so slot and card stay separate objects, then
// redraws a. b is hidden even when there are no Stats to copy.
void DeckManager::CopyCard(Card& a, Card& b) {
  Stats* to = a.object().get<Stats>();
  const Stats* from = b.object().get<Stats>();
  if (to && from) to->copyStats(*from);
  b.object().setActive(false);
  a.UpdateInfo();
}

void DeckManager::Change(int x) {
  ID = x;
  for (const Ref<Card>& card : cards) enableButton(card, true);
  for (const Ref<SceneObject>& b : changeBtns) setActive(b, false);
  // selectBtns[k] belongs to cards[k]; a button beyond the cards or for a locked card is not
  // opened.
  for (std::size_t k = 0; k < selectBtns.size(); ++k) {
    const bool open = k < cards.size() && cards[k] && !cards[k]->locked;
    if (open) setActive(selectBtns[k], true);
  }
  for (const Ref<Card>& slot : Deck_cards) {
    // The slots go back to cyan before one turns yellow, so a slot marked by an earlier Change
    // does not stay marked.
    setOutline(slot, kSlotOutline);
    enableButton(slot, false);
  }
  if (x >= 0 && std::size_t(x) < Deck_cards.size()) setOutline(Deck_cards[std::size_t(x)], kChangingOutline);
}

void DeckManager::Select(int i) {
  // Both indices are checked before anything changes, so a rejected call leaves the buttons and
  // the profile as they were.
  if (ID < 0) return;
  if (std::size_t(ID) >= Deck_cards.size() || !Deck_cards[std::size_t(ID)]) {
    spdlog::error("deck screen: slot {} does not exist; there are {} slots", ID, Deck_cards.size());
    return;
  }
  if (i < 0 || std::size_t(i) >= cards.size() || !cards[std::size_t(i)]) {
    spdlog::error("deck screen: card {} does not exist; there are {} cards", i, cards.size());
    return;
  }
  // 1. Back to the slots.
  for (const Ref<Card>& card : cards) enableButton(card, false);
  for (const Ref<SceneObject>& b : selectBtns) setActive(b, false);
  for (const Ref<SceneObject>& b : changeBtns) setActive(b, true);
  for (const Ref<Card>& slot : Deck_cards) {
    setOutline(slot, kSlotOutline);
    enableButton(slot, true);
  }
  // 2. The card takes the slot, and the choice is stored.
  Card& slot = *Deck_cards[std::size_t(ID)];
  CopyCard(slot, *cards[std::size_t(i)]);
  // The write has to come before UpdateCards, which rereads the profile; with the old value it
  // would put the previous type back in the slot.
  keys::deckCard(ID).write(store(), i);
  store().save();
  if (Animator* anim = slot.object().get<Animator>()) anim->setTrigger("zoom");
  // Brings the replaced type's card back into the list, unless another slot holds it, and
  // recomputes the average.
  UpdateCards();
}

CB_COMPONENT(DeckManager, t) {
  t.field("Deck_cards", &DeckManager::Deck_cards);
  t.field("cards", &DeckManager::cards);
  // The lower limit is -1 rather than 0 because -1 is the value for no slot.
  t.field("ID", &DeckManager::ID).atLeast(-1);
  t.field("selectBtns", &DeckManager::selectBtns);
  t.field("changeBtns", &DeckManager::changeBtns);
  t.field("AvgCostText", &DeckManager::AvgCostText);
  t.method("Change", &DeckManager::Change);
  t.method("Select", &DeckManager::Select);
  t.method("UpdateCards", &DeckManager::UpdateCards);
  t.method("diaoyong", &DeckManager::diaoyong);
}

}  // namespace cb
