#pragma once
// CardChest: the chest panel. It hands out a chest's rewards one after the
// other: Chesttype card rewards of random unlocked unit types, then one coin
// reward, each with a next/OK button and a double button that plays a
// rewarded video first. The victory chest and the free chest open it; it
// closes itself once the coins are credited and is ready for the next opening.
//
// Sizes: a chest of size 0 gives 50 to 240 coins; sizes 1 and 2 give 100 to
// 490. The card rewards count down with the rewards left: the one before the
// coins gives 20 to 98 cards, the one before that 30 to 498, any earlier one
// 1 to 48.

#include <optional>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Image;
class ProfileStore;
class Text;

class CardChest : public Component {
 public:
  Ref<Image> AvatarImg;
  int Chesttype = 0;  ///< Chest size T: T card rewards, then one coin reward. [Limit: >= 0]
  int cardId = 0;     ///< Unit type of the current card reward.
  int numCards = 0;   ///< Cards of the current card reward.
  Ref<Text> cardNameText, reaminigRewardsText, cardLevelText, cardNeededText, cardsFoundText;
  Ref<Image> FillBar;
  Ref<SceneObject> Hint;
  Ref<SceneObject> CharacterCard, CoinsCard;
  Ref<Text> TotalCashText, TotalCashText2;
  Ref<SceneObject> highlightCash;
  int Cashtogive = 0;  ///< Coins of the coin reward; drawn for sizes 0 to 2. [Limit: >= 0]
  Ref<SceneObject> nextbtn, OkBtn;
  Ref<SceneObject> DoubleBtn;  ///< May be absent.
  Ref<Text> OkBtnText, DoubleText;
  int count = 1;          ///< Rewards left, the current one included.
  bool Isdouble = false;  ///< Kept for the scene set-up; the chest does not read it.
  int multiple = 0;       ///< Kept for the scene set-up; the chest does not read it.
  int CardsNeeded = 1;
  int Level = 1;
  int tCash = 0;  ///< Coin balance read when the coin reward starts.
  float i = 0;    ///< Target of the card bar, 0 to 1.

  void onEnable() override;

  /// The OK button: the coin credit once the coins are on show, else the next reward.
  void OK();
  /// The next button: the next reward, or closing the panel after the last.
  void Get();
  /// The double button: a rewarded video, then the reward on show once more.
  void doubleOK();
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();

  /// The position text of the reward about to show, counted from 1: "2 / 3".
  static std::string positionText(int chestType, int count);
  /// Range of a card reward's count, [low, high), by the rewards left.
  static std::pair<int, int> cardRange(int count);
  /// Range of the coin reward, [low, high), by chest size; nothing for sizes that keep the scene value.
  static std::optional<std::pair<int, int>> coinRange(int chestType);
  /// A card reward's unit type: drawn uniformly from the roster's `types`, again until it is an
  /// available one (types 0 to 7 always are).
  static int drawCardType(const ProfileStore& store, int types);

 private:
  ProfileStore& store() const;
  Routine UnlockChest();
  void UnlockCards();
  void GiveCash();
  Routine fillBar();
  Routine fillCoins();
  Routine GetfillCoins();
  Routine GetfillBar();
  Routine countUp(int amount, bool cards, float step);
  Routine growBar(float target);
  int cardsNeededNow();
};

}  // namespace cb
