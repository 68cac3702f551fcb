#include "progression/DailyRewardManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/DailyReward.h"
#include "progression/RewardBox.h"

namespace cb {

namespace {

constexpr double kSecondsPerDay = 86400.0;


}  // namespace

DailyRewardManager::TimeSource DailyRewardManager::timeSource = &keys::Clock::now;

ProfileStore& DailyRewardManager::store() const { return object().scene().engine().profile(); }

// ---- Hooks ----------------------------------------------------------------------------------

void DailyRewardManager::onEnable() { callLater("diaoyong", 0.7f); }

void DailyRewardManager::onFirstFrame() {
  ProfileStore& profile = store();
  if (!keys::lastReward().present(profile)) {
    keys::lastReward().write(profile, keys::kLastRewardRestart);
    profile.save();
  }
  refresh();
}

void DailyRewardManager::onPhysicsStep() { refresh(); }

void DailyRewardManager::refresh() {
  UpdateInfo();
  const bool available = isRewardAvailable();
  setActive(ClaimBtn, available);
  setActive(DoubleClaimBtn, available);
  setActive(reaminigTime, !available);
}

void DailyRewardManager::UpdateInfo() {
  for (const Ref<DailyReward>& entry : _dailyRewards)
    if (entry) entry->UpdateInfo(availableReward);
}

void DailyRewardManager::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

// ---- Availability ---------------------------------------------------------------------------

std::string DailyRewardManager::countdownText(double remainingSeconds) {
  const double r = std::max(remainingSeconds, 0.0);  // a claim stamped in the future counts no further down
  const long long h = static_cast<long long>(r / 3600.0);
  const long long m = static_cast<long long>((r - 3600.0 * double(h)) / 60.0);
  const long long s = static_cast<long long>(std::fmod(r - 3600.0 * double(h) - 60.0 * double(m), 60.0));
  char text[64];
  std::snprintf(text, sizeof text, "%02lld H %02lld m %02lld s ", h, m, s);
  return text;
}

bool DailyRewardManager::isRewardAvailable() {
  ProfileStore& profile = store();
  // 1. No claim yet: the first entry.
  availableReward = 0;
  if (!keys::lastRewardTime().present(profile)) {
    readText_.reset();
    lastRewardTime.reset();
    return true;
  }
  const std::string text = keys::lastRewardTime().read(profile);
  if (text != readText_) {
    readText_ = text;
    readTime_ = keys::readLastRewardTime(profile);  // logs a value it cannot read
  }
  lastRewardTime = readTime_;
  if (!lastRewardTime) return true;  // unreadable: as if never claimed

  // 2. Days since the last claim, and the entry after the last claimed one.
  const double elapsed = std::chrono::duration<double>(timeSource() - *lastRewardTime).count();
  const double days = elapsed / 3600.0 / 24.0;
  lastReward = keys::lastReward().read(profile);
  // A stored index below -1 cannot come from a claim; it restarts the cycle rather than
  // pointing at an entry that does not exist.
  availableReward = std::max(lastReward + 1, 0);

  // 3. The next day: the next entry, wrapping after the seventh.
  if (days >= 1.0 && days < 2.0) {
    if (availableReward > kDays - 1) availableReward = 0;
    return true;
  }
  // 4. Within a day of the claim: the countdown to the next one.
  if (days < 1.0) {
    if (TimeRemainingText) TimeRemainingText->text = countdownText(kSecondsPerDay - std::abs(elapsed));
    return false;
  }
  // 5. Two days or more: the cycle starts again.
  availableReward = 0;
  if (keys::lastReward().read(profile) != keys::kLastRewardRestart || !keys::lastReward().present(profile)) {
    keys::lastReward().write(profile, keys::kLastRewardRestart);
    profile.save();
  }
  return true;
}

// ---- Claiming -------------------------------------------------------------------------------

void DailyRewardManager::Claim() {
  // Checked again here: a second press before the buttons hide, or a video that completes after
  // the claim was made another way, claims nothing more.
  if (!isRewardAvailable()) {
    spdlog::warn("daily reward: no claim is possible before the countdown ends; nothing was handed out");
    Isdouble = false;
    return;
  }
  const DailyReward* entry = std::size_t(availableReward) < _dailyRewards.size()
                                 ? _dailyRewards[std::size_t(availableReward)].get()
                                 : nullptr;
  if (!entry) {
    spdlog::error("daily reward '{}': there is no entry {} in _dailyRewards ({} entries); nothing was claimed. "
                  "Give the panel its seven entries in order.",
                  object().path(), availableReward, _dailyRewards.size());
    return;
  }
  if (!_Rewardbox) {
    spdlog::error("daily reward '{}': the panel has no _Rewardbox to hand the reward out; nothing was claimed, so "
                  "the reward stays available. Wire the panel's reward box.",
                  object().path());
    return;
  }
  multiple = Isdouble ? 2 : 1;
  Isdouble = false;
  RewardBox& box = *_Rewardbox;
  box.object().setActive(true);
  if (entry->_rewardtype == DailyReward::RewardType::cash) {
    box.mRewardType = RewardBox::RewardType::coins;
    box.Cashtogive = multiple * entry->rewardCount;
  } else {
    box.mRewardType = RewardBox::RewardType::card;
    box.numCards = multiple * entry->rewardCount;
    box.cardId = entry->rewardId;
  }
  ProfileStore& profile = store();
  keys::lastReward().write(profile, availableReward);
  keys::writeLastRewardTime(profile, timeSource());
  profile.save();
  refresh();
}

void DailyRewardManager::doubleClaim() {
  ADManager::Action claimDoubled = [this] {
    Isdouble = true;
    Claim();
  };
  if (ADManager::_instance)
    ADManager::_instance->showVideo(ADManager::whileAlive(*this, std::move(claimDoubled)), nullptr);
  else
    claimDoubled();  // no ad manager in this run: as with adverts off, no video comes first
}

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(DailyRewardManager, t) {
  t.field("lastReward", &DailyRewardManager::lastReward);
  t.field("availableReward", &DailyRewardManager::availableReward);
  t.field("TimeRemainingText", &DailyRewardManager::TimeRemainingText);
  t.field("reaminigTime", &DailyRewardManager::reaminigTime);
  t.field("ClaimBtn", &DailyRewardManager::ClaimBtn);
  t.field("DoubleClaimBtn", &DailyRewardManager::DoubleClaimBtn);
  t.field("_dailyRewards", &DailyRewardManager::_dailyRewards);
  t.field("_Rewardbox", &DailyRewardManager::_Rewardbox);
  t.field("Isdouble", &DailyRewardManager::Isdouble);
  t.field("multiple", &DailyRewardManager::multiple);
  t.method("Claim", &DailyRewardManager::Claim);
  t.method("doubleClaim", &DailyRewardManager::doubleClaim);
  t.method("diaoyong", &DailyRewardManager::diaoyong);
  t.method("UpdateInfo", &DailyRewardManager::UpdateInfo);
}

}  // namespace cb
