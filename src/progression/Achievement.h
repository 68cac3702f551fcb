#pragma once
// Achievement: one entry of the achievements panel, a fixed goal with a
// one-time reward: kill a number of enemy units of one unit type, deploy a
// number of own units of one unit type, or win a number of battles. Progress
// is the lifetime counter the battle keeps ("Killed" or "Spawned" + the unit
// type id, or "Victories"); once it reaches the goal the claim button hands
// the reward to the panel's reward box and marks the entry claimed for good
// ("Achievement" + id).

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class Image;
class RewardBox;
class Text;

class Achievement : public Component {
 public:
  enum class AchievementType { kill = 0, play = 1, win = 2 };
  enum class RewardType { xp = 0, coins = 1, card = 2 };

  int Achievmentid = 0;  ///< Achievement id; claim key "Achievement" + id. [Limit: >= 0]
  AchievementType mAchievementType = AchievementType::win;
  std::string AchievmentName = "Achievement";  ///< Objective text, built on refresh.
  int currentAchievment = 0;  ///< Progress, clamped to 0..maxAchievements.
  int maxAchievements = 1;    ///< Goal. [Limit: >= 1]
  int TargetId = 0;           ///< Unit type of a kill or deploy goal. [Limit: >= 0]
  Ref<Text> rewardnameText, MissionObjectiveText, RemainingText, RewardText;
  Ref<Image> TargetImg;
  Ref<Text> TargetText;
  Ref<Image> rewardImage;
  Ref<SceneObject> ClaimBtn;  ///< Carries a button.
  Ref<SceneObject> tick;      ///< The claimed mark.
  bool completed = false;     ///< The reward was claimed.
  bool available = false;     ///< The goal is met and the reward not yet claimed.
  std::string xpImg, moneyImg, WinImg;  ///< Experience, coin and victory pictures.
  RewardType mRewardType = RewardType::coins;
  int rewardId = 0;     ///< Unit type of a card reward. [Limit: >= 0]
  int rewardCount = 0;  ///< Experience, coins or cards. [Limit: >= 0]
  std::string AchievementVariable = "Achievment1";  ///< The progress key, set on refresh.
  glm::vec4 normalColor{0.f, 0.f, 0.f, 0.5f}, highlightColor{1.f, 0.8f, 0.2f, 1.f};  ///< Outline colours.
  Ref<Image> FillBar;
  Ref<Text> MissionNumberText;
  Ref<RewardBox> _Rewardbox;

  void onEnable() override;

  /// Reads the progress and claim and shows the entry in its state.
  void UpdateAchievement();
  /// The claim button: the reward through the reward box, and the entry marked claimed.
  void Claim();

 private:
  void normal();
  void Available();
  void unlocked();
  void setOutline(const glm::vec4& color);
  void setClaimable(bool on);
  Routine fillprogressBar();
  RoutineHandle bar_;
};

/// The achievement kind in a scene file: 0 kill, 1 play or 2 win.
template <>
struct FieldCodec<Achievement::AchievementType> {
  static const char* kind() { return "achievement kind (0 kill, 1 play, 2 win)"; }
  static void read(Achievement::AchievementType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 2) ctx.fail(p, "achievement kind " + j.dump() + " is unknown; use 0 (kill), 1 (play) or 2 (win)");
    v = Achievement::AchievementType(int(x));
  }
};

/// The reward kind in a scene file: 0 xp, 1 coins or 2 card.
template <>
struct FieldCodec<Achievement::RewardType> {
  static const char* kind() { return "reward kind (0 xp, 1 coins, 2 card)"; }
  static void read(Achievement::RewardType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 2) ctx.fail(p, "reward kind " + j.dump() + " is unknown; use 0 (xp), 1 (coins) or 2 (card)");
    v = Achievement::RewardType(int(x));
  }
};

}  // namespace cb
