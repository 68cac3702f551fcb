#pragma once
// RewardBox: the panel through which one reward (experience, coins or unit
// cards) is handed to the player and credited to the profile, with an OK and a
// double-reward button. The caller sets the reward fields and activates the box.

#include "platform/core/Component.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class Image;
class Text;
class ProfileStore;

class RewardBox : public Component {
 public:
  enum class RewardType { xp = 0, coins = 1, card = 2 };

  Ref<Image> AvatarImg;
  RewardType mRewardType = RewardType::card;
  int cardId = 0;
  int numCards = 0;
  Ref<Text> cardNameText, cardLevelText, cardNeededText, cardsFoundText;
  Ref<Image> FillBar;
  Ref<SceneObject> Hint;
  Ref<SceneObject> CharacterCard, CoinsCard, XpCard;
  Ref<Text> TotalCashText, TotalCashText2;
  Ref<SceneObject> highlightCash;
  int Cashtogive = 0;
  Ref<SceneObject> OkBtn;
  Ref<SceneObject> DoubleBtn;  ///< May be absent.
  Ref<SceneObject> nextBtn;    ///< May be absent.
  bool Rewarded = false;
  bool IsDouble = false;
  int CardsNeeded = 1;
  int Level = 1;

  void onEnable() override;

  void OK();
  void DoubleOK();
  void diaoyong();  ///< Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).

  /// Counter steps of the hand-out: coins and experience, and cards, for d = amount - counter.
  static int cashStep(int d);
  static int cardStep(int d);

 private:
  ProfileStore& store() const;
  Routine UnlockChest();
  Routine GiveCash();
  Routine GiveXP();
  Routine UnlockCards();
  Routine fillBar();
  Routine countUp(int amount, bool cards);
};

/// The reward kind in a scene file: 0 xp, 1 coins or 2 card; anything else is rejected with the file and path.
template <>
struct FieldCodec<RewardBox::RewardType> {
  static const char* kind() { return "reward kind (0 xp, 1 coins, 2 card)"; }
  static void read(RewardBox::RewardType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 2) ctx.fail(p, "reward kind " + j.dump() + " is unknown; use 0 (xp), 1 (coins) or 2 (card)");
    v = RewardBox::RewardType(int(x));
  }
};

}  // namespace cb
