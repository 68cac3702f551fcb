#pragma once
// UpgradeManager: the card-upgrade panel of the main menu. It lists one card
// per unit type of the roster; choosing a card shows that type's values, the
// gains of its next level, its cards against the cards the upgrade needs and
// the upgrade's cost in coins. Upgrading uses up the cards, pays the coins and
// raises the type's level by one.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Card;
class Image;
class ProfileStore;
class Stats;
class Text;

class UpgradeManager : public Component {
 public:
  std::vector<Ref<Card>> cards;  ///< One per roster entry, in roster order: card k shows unit type k.
  Ref<SceneObject> InfoPanel;
  Ref<Image> AvatarImg;
  Ref<Text> CardNameText;
  Ref<Text> HealthText, SpeedText, DamageText, RangeText;      ///< Current values.
  Ref<Text> HealthText2, SpeedText2, DamageText2, RangeText2;  ///< Gains of the next level ("+...").
  Ref<Text> LevelText;
  Ref<Button> UpgradeBtn;
  Ref<Image> HealthFillBar, DmgFillBar, RangeFillBar, SpeedFillBar;      ///< Current values.
  Ref<Image> HealthFillBar2, DmgFillBar2, RangeFillBar2, SpeedFillBar2;  ///< Next level.
  Ref<Text> CostText;  ///< Battle-gold price.
  Ref<Image> FillBar;
  Ref<Text> RemainingCardsText;
  Ref<SceneObject> Hint;
  Ref<Text> tCost;  ///< Upgrade cost in coins.
  Ref<Text> tCash;  ///< The player's coins.
  int CostToUpgrade = 0;
  Ref<SceneObject> InsufficentCoins;  ///< Message: too few coins.
  Ref<SceneObject> CardUpgraded;      ///< Message: the upgrade is done.
  int Id = 0;                        ///< The chosen card's index. [Limit: >= 0]
  int CardsNeeded = 1;

  void onCreate() override;
  void onEnable() override;

  /// A card was chosen: show its unit type.
  void ShowInfo(int id);
  /// Refreshes the panel for the chosen card.
  void UpdateInfo();
  /// The upgrade button.
  void Upgrade();
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();

 private:
  ProfileStore& store() const;
  Card* chosen() const;
  Routine showCards();
  Routine fillBar(int id);

  RoutineHandle fill_;  // the panel's running fill routine; a new choice replaces it
};

}  // namespace cb
