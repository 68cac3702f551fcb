#pragma once
// Card: one unit card of the card screens (the upgrade panel, the character
// scene, the battle deck). It shows the unit type its own Stats record names:
// picture, name, level, battle price, the lock while the type is not
// unlocked, and the collected cards against the cards the next upgrade
// needs, as a bar that fills up and a hint once the upgrade is ready.
//
// The screens give a card its unit type by copying the roster's record into
// the card's Stats (copyRoster) and asking it to UpdateInfo().

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Image;
class ProfileStore;
class Stats;
class Text;

class Card : public Component {
 public:
  Ref<Text> levelText;           ///< "等级 " and the level.
  Ref<Text> cardNameText;        ///< The unit type's name.
  Ref<Image> FillBar;            ///< Collected cards against the cards needed.
  Ref<Text> RemainingCardsText;  ///< "C/N".
  Ref<Image> AvatarImg;          ///< The unit type's picture.
  std::string avatar;            ///< Sprite name of the picture shown.
  Ref<SceneObject> Hint;          ///< The upgrade-ready mark.
  Ref<Stats> mstat;              ///< The Stats record of the card's own object.
  Ref<SceneObject> xLock;         ///< The lock picture.
  Ref<Text> priceText;           ///< Battle-gold price; may be absent.
  bool locked = true;            ///< Cleared the first time the card shows an unlocked type.
  bool effectBtn = true;         ///< A locked card's button is made non-interactable.
  bool isDeckCard = false;       ///< A deck slot: no lock handling.
  int CardsNeeded = 1;           ///< Cards the next upgrade needs.
  RoutineHandle C;               ///< The running fill routine.

  void onEnable() override;

  /// Reads the card's unit type at the player's level and refreshes everything it shows.
  void UpdateInfo();

  /// The unit type the card shows; -1 when the card has no Stats record.
  int unitId() const;

  // ---- Shared by the card screens ----------------------------------------------------------

  /// Fill of the stat bars: a value against a fixed maximum (more than the maximum shows full).
  static constexpr float kBarDamage = 110.f;
  static constexpr float kBarHealth = 2000.f;
  static constexpr float kBarRange = 30.f;
  static constexpr float kBarSpeed = 3.f;
  /// Coins per card an upgrade needs, and per battle-gold of price a purchase costs.
  static constexpr int kUpgradeCoinsPerCard = 200;
  static constexpr int kPurchaseCoinsPerPrice = 400;

  /// A stat as the card screens print it: at most two decimals, no trailing zeros ("2.2", "140").
  static std::string valueText(float v);
  /// Cards needed for the next upgrade of a unit type at `level`, from the roster (1 without one).
  static int cardsNeededAt(int level);
  /// Gives card k the roster's unit type k (its identity and base values) and refreshes it, for
  /// every k below both the card count and the roster length. Logs when there is no roster.
  static void copyRoster(const std::vector<Ref<Card>>& cards, const std::string& screen);
  /// Runs a cards bar from where it stands up to `target`, a hundredth a frame, then pauses a
  /// tenth of a second: the bar every card screen plays.
  static Routine runBar(Ref<Image> bar, float target);
  /// Shows a unit type's damage, health, range and speed as numbers and as stat bars.
  static void showValues(const Stats& s, const Ref<Text>& damage, const Ref<Text>& health, const Ref<Text>& range,
                         const Ref<Text>& speed, const Ref<Image>& damageBar, const Ref<Image>& healthBar,
                         const Ref<Image>& rangeBar, const Ref<Image>& speedBar);

 private:
  Routine fillBar();
};

}  // namespace cb
