#pragma once
// DailyRewardManager: the daily-reward panel. One of seven day entries can be
// claimed per 24 hours, in order: a claim 24 to 48 hours after the last one
// moves on to the next entry (after the seventh the cycle starts again), and
// 48 hours or more restart the cycle at the first entry. Within 24 hours of a
// claim the panel counts down to the next one. The reward goes out through the
// panel's reward box; the double button plays a rewarded video first and
// claims the entry with its reward doubled.
//
// The cycle's state is the stored pair "lastReward" / "lastRewardTime"; a
// "lastRewardTime" that cannot be read counts as no claim yet (the first entry
// is available) and is logged once.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "progression/ProfileKeys.h"

namespace cb {

class DailyReward;
class ProfileStore;
class RewardBox;
class Text;

class DailyRewardManager : public Component {
 public:
  /// Entries in the cycle: day 1 to day 7, indices 0 to 6.
  static constexpr int kDays = 7;
  /// Where "now" comes from; the local clock unless a test sets another source.
  using TimeSource = keys::Clock::time_point (*)();
  static TimeSource timeSource;

  int lastReward = -1;  ///< Index of the last claimed entry, as read from the store.
  std::optional<keys::Clock::time_point> lastRewardTime;  ///< The last claim, as read from the store.
  int availableReward = -1;  ///< Entry to claim next (or shown as next while waiting).
  Ref<Text> TimeRemainingText;
  Ref<SceneObject> reaminigTime;  ///< The countdown display.
  Ref<SceneObject> ClaimBtn;
  Ref<SceneObject> DoubleClaimBtn;
  std::vector<Ref<DailyReward>> _dailyRewards;  ///< The seven entries, index = id.
  Ref<RewardBox> _Rewardbox;
  bool Isdouble = false;  ///< The coming claim is the doubled one.
  int multiple = 0;       ///< 2 for a doubled claim, else 1.

  void onEnable() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;

  /// Shows every entry against availableReward.
  void UpdateInfo();
  /// Whether a claim is possible now; sets availableReward (and the countdown when not).
  bool isRewardAvailable();
  /// Hands out the available entry through the reward box and records the claim.
  void Claim();
  /// A rewarded video, then the claim with its reward doubled.
  void doubleClaim();
  /// Asks the ad manager for an interstitial (a delayed call 0.7 s after opening).
  void diaoyong();

  /// The countdown text for this many seconds left: "hh H mm m ss s ".
  static std::string countdownText(double remainingSeconds);

 private:
  ProfileStore& store() const;
  /// Entries, then the availability check, then exactly one of the two groups: the claim
  /// buttons or the countdown.
  void refresh();

  // The last "lastRewardTime" text read and what it gave, so an unreadable value is parsed (and
  // logged) once rather than every physics step.
  std::optional<std::string> readText_;
  std::optional<keys::Clock::time_point> readTime_;
};

}  // namespace cb
