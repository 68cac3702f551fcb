#pragma once
// DailyReward: one day entry of the seven-day daily reward, a number of coins
// or of cards of one unit type, shown as claimed, available or locked.

#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class Image;
class Text;

class DailyReward : public Component {
 public:
  enum class RewardType { card = 0, cash = 1 };

  Ref<Text> rewardText;
  Ref<Text> dayText;
  Ref<Image> avatarImg;
  int rewardId = 0;     ///< Unit type of a card reward. [Limit: >= 0]
  int rewardCount = 1;  ///< Coins or cards. [Limit: >= 0]
  int id = 0;           ///< The entry's index in the cycle, 0 to 6.
  Ref<SceneObject> xlock;     ///< Lock mark.
  Ref<SceneObject> hint;      ///< Available mark.
  Ref<SceneObject> tickmark;  ///< Claimed mark.
  std::string sp;            ///< Sprite name; not shown by the entry itself.
  std::string spCash;        ///< Sprite name of the coin picture.
  RewardType _rewardtype = RewardType::card;

  void onFirstFrame() override;

  /// Shows the entry against the entry to claim next: before it claimed, at it available,
  /// after it locked.
  void UpdateInfo(int availableReward);
  void Available();
  void Claimed();
  void Locked();
};

/// The daily reward kind in a scene file: 0 card or 1 cash; anything else is rejected with the file and path.
template <>
struct FieldCodec<DailyReward::RewardType> {
  static const char* kind() { return "daily reward kind (0 card, 1 cash)"; }
  static void read(DailyReward::RewardType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 1) ctx.fail(p, "daily reward kind " + j.dump() + " is unknown; use 0 (card) or 1 (cash)");
    v = DailyReward::RewardType(int(x));
  }
};

}  // namespace cb
