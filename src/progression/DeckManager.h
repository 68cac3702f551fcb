#pragma once
// DeckManager: the battle deck screen. The deck slots in a row show the unit
// types the battle will offer; below them the cards of the other unit types.
// A slot's change button, then a card's select button, puts that card into
// the slot and stores the choice under "DeckCard" + slot, where the battle's
// deployment reads it. The screen also shows the deck's average battle price.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Card;
class ProfileStore;
class Text;

class DeckManager : public Component {
 public:
  /// The slots; each has an Outline, a Button and an Animator with the trigger "zoom".
  std::vector<Ref<Card>> Deck_cards;
  /// One per roster entry, in roster order: card k shows unit type k; each has a Button.
  std::vector<Ref<Card>> cards;
  int ID = -1;                               ///< The slot being changed; -1 = none.
  std::vector<Ref<SceneObject>> selectBtns;   ///< Select button of card k at index k.
  std::vector<Ref<SceneObject>> changeBtns;   ///< Change buttons of the slots.
  Ref<Text> AvgCostText;                     ///< Average battle price of the deck.

  void onEnable() override;

  /// Change button of slot x: the cards become choosable.
  void Change(int x);
  /// Select button of card i: the card takes the slot being changed.
  void Select(int i);
  /// Puts each slot's stored unit type into it and shows the average price.
  void UpdateCards();
  /// Shows card b in slot a and hides b from the list.
  void CopyCard(Card& a, Card& b);
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();

 private:
  ProfileStore& store() const;
  Routine updateDeck();
};

}  // namespace cb
