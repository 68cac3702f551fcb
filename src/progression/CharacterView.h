#pragma once
// CharacterView: the character scene, a browser of the player's unit types.
// A row of cards, arrows to step through them and a turning 3D model of the
// chosen type beside its values and cards. Locked types of id 8 and up can
// be bought here with coins.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Card;
class Image;
class ProfileStore;
class Scrollbar;
class Text;

class CharacterView : public Component {
 public:
  std::vector<Ref<Card>> cards;  ///< One per roster entry, in roster order: card k shows unit type k.
  Ref<Image> AvatarImg;
  Ref<Text> CardNameText;
  Ref<Text> HealthText, SpeedText, DamageText, RangeText;
  Ref<Text> LevelText;  ///< The level, number only.
  Ref<Image> FillBar;
  Ref<Text> RemainingCardsText;
  Ref<SceneObject> Hint;
  int Id = 0;                               ///< The chosen card's index. [Limit: >= 0]
  std::vector<Ref<SceneObject>> Characters;  ///< One 3D model per unit type, in roster order.
  Ref<Scrollbar> sc;                        ///< Follows the chosen card along the row.
  Ref<SceneObject> Loading;                  ///< The loading panel.
  Ref<Text> coinText;
  Ref<SceneObject> BuyBtn;
  Ref<Text> priceText;  ///< Purchase price in coins.
  Ref<Text> CostText;   ///< Battle-gold price.
  Ref<Image> HealthFillBar, DmgFillBar, RangeFillBar, SpeedFillBar;
  int CardsNeeded = 1;
  Ref<SceneObject> InsufficentCoins;  ///< Message: too few coins.
  Ref<SceneObject> CardUnlocked;      ///< Message: the unit type is bought.

  void onEnable() override;
  void onFirstFrame() override;

  void ShowInfo(int id);
  void NextCard();
  void PreCard();
  /// Refreshes the view for the chosen card.
  void UpdateInfo();
  void UpdateCoins();
  /// The buy button: unlocks the chosen unit type for coins.
  void UnLock();
  /// The back button: the main menu.
  void Back();
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();

 private:
  ProfileStore& store() const;
  Card* chosen() const;
  void step(int by);
  Routine showCards();
  Routine fillBar(int id);

  RoutineHandle fill_;
};

}  // namespace cb
