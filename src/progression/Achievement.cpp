/*
 * Shows one achievement and pays out its reward. UpdateAchievement() is the centre: it reads the
 * claim flag and a lifetime counter from the profile, fills the texts and pictures, restarts the
 * progress bar and picks one of three looks. Claim() runs that refresh first to get an up-to-date
 * `available`, then loads the reward box, writes the claim flag and refreshes again.
 */
#include "progression/Achievement.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "battle/GameCharacters.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardBox.h"

namespace cb {

namespace {

// Gives nullptr while no GameCharacters instance exists, so callers test the result before using
// it.
const Stats* unitType(int id) { return GameCharacters::instance ? GameCharacters::instance->templateStats(id) : nullptr; }

// An image that isn't wired is skipped, so an entry may go without it.
void showSprite(const Ref<Image>& i, const std::string& sprite) {
  if (i) i->sprite = sprite;
}

}  // namespace

// Refreshing on every enable picks up battles fought while the entry was hidden.
void Achievement::onEnable() { UpdateAchievement(); }

// Can be repeated freely, as it hands nothing out. A claimed entry stays claimed whatever its
// counter says, because `completed` is tested before the progress. `completed` is only ever raised
// here, never lowered.
void Achievement::UpdateAchievement() {
  ProfileStore& profile = object().scene().engine().profile();
  // 1. The entry's number as the player counts.
  setText(MissionNumberText, "关卡 # " + std::to_string(Achievmentid + 1));
  // 2. Claimed before.
  if (keys::achievement(Achievmentid).read(profile) >= keys::kFlagSet) completed = true;
  // 3. The objective, by kind.
  const int goal = std::max(maxAchievements, 1);
  // If the unit isn't found, its name is left empty and the picture stays as it was; the counter
  // is still read.
  const Stats* target = unitType(TargetId);
  const std::string unitName = target ? target->Name : std::string();
  // Each case below picks the counter, and it is read once after the switch.
  keys::IntKey progress;
  switch (mAchievementType) {
    case AchievementType::win:
      showSprite(TargetImg, WinImg);
      // Victories are one counter for all battles, so TargetId plays no part in this kind.
      progress = keys::victories();
      AchievmentName = "赢得" + std::to_string(goal) + "场战斗";
      setText(TargetText, std::to_string(goal));
      break;
    case AchievementType::play:
      progress = keys::spawned(TargetId);
      AchievmentName = "在战斗中生成" + std::to_string(goal) + "个" + unitName;
      if (target) showSprite(TargetImg, target->avatar);
      setText(TargetText, "生成");
      break;
    case AchievementType::kill:
      progress = keys::killed(TargetId);
      AchievmentName = "在战斗中杀死" + std::to_string(goal) + "个" + unitName;
      if (target) showSprite(TargetImg, target->avatar);
      setText(TargetText, "击杀");
      break;
  }
  // Only a record of the key's name: the progress is read through `progress` itself.
  AchievementVariable = progress.name;
  // 4. The objective.
  setText(MissionObjectiveText, AchievmentName);
  // 5. The reward.
  switch (mRewardType) {
    case RewardType::card: {
      const Stats* reward = unitType(rewardId);
      setText(rewardnameText, reward ? reward->Name : std::string());
      if (reward) showSprite(rewardImage, reward->avatar);
      break;
    }
    case RewardType::coins:
      setText(rewardnameText, "金钱");
      showSprite(rewardImage, moneyImg);
      break;
    case RewardType::xp:
      setText(rewardnameText, "经验");
      showSprite(rewardImage, xpImg);
      break;
  }
  // 6. The counters keep growing past the goal; the entry shows the goal at most.
  currentAchievment = std::clamp(progress.read(profile), 0, goal);
  setText(RewardText, "+" + std::to_string(rewardCount));
  // A counter of 57 with a goal of 50 shows "50 / 50" and leads to Available(); a counter of 12
  // shows "12 / 50" and leads to normal().
  setText(RemainingText, std::to_string(currentAchievment) + " / " + std::to_string(goal));
  // 7. The bar runs up to the progress.
  if (bar_) stopRoutine(bar_);
  // The earlier run is stopped first, or two routines would write FillBar in turn.
  // currentAchievment has to be set by now, since the routine works out its target from it.
  bar_ = startRoutine(fillprogressBar());
  // 8. The state: claimed, short of the goal, or ready to claim.
  if (completed)
    unlocked();
  else if (currentAchievment < goal)
    normal();
  else
    Available();
}

// An object without an Outline simply shows no state colour.
void Achievement::setOutline(const glm::vec4& color) {
  if (Outline* o = object().get<Outline>()) o->effectColor = color;
}

// The Button is looked for on the ClaimBtn object itself, not on its children.
void Achievement::setClaimable(bool on) {
  if (!ClaimBtn) return;
  if (Button* b = ClaimBtn->get<Button>()) b->interactable = on;
}

// The tick takes the place of the button, which is hidden and so needs no disabling.
void Achievement::unlocked() {
  setOutline(normalColor);
  setActive(ClaimBtn, false);
  setActive(tick, true);
  available = false;
}

// The button stays in view but can't be pressed, so the player sees there is a reward to come.
void Achievement::normal() {
  setOutline(normalColor);
  available = false;
  setActive(tick, false);
  setActive(ClaimBtn, true);
  setClaimable(false);
}

// The only state that sets `available`, which Claim() requires.
void Achievement::Available() {
  setOutline(highlightColor);
  setActive(tick, false);
  setActive(ClaimBtn, true);
  setClaimable(true);
  available = true;
}

// The target is fixed when the routine starts, so new progress needs a restart. With 1 of 4 done
// the target is 0.25, reached in about 25 steps of 0.01 with a wait after each. The min() keeps
// the last step from overshooting, and at zero progress the loop never runs.
Routine Achievement::fillprogressBar() {
  const float target = float(currentAchievment) / float(std::max(maxAchievements, 1));
  float fill = 0.f;
  setFill(FillBar, fill);
  while (fill < target) {
    fill = std::min(fill + 0.01f, target);
    setFill(FillBar, fill);
    co_await wait(0.02f);
  }
}

void Achievement::Claim() {
  // Claimed once, and only with the goal met: the button is not pressable otherwise, but a
  // second press before the entry refreshes must not hand the reward out again.
  UpdateAchievement();
  if (!available) {
    spdlog::warn("achievement {}: {}; nothing was handed out", Achievmentid,
                 completed ? "its reward was claimed already" : "its goal is not met yet");
    return;
  }
  // Tested before anything is written, so a claim without a box leaves the profile untouched.
  if (!_Rewardbox) {
    spdlog::error("achievement {} '{}': it has no _Rewardbox to hand the reward out; the reward stays available. "
                  "Wire the panel's reward box.",
                  Achievmentid, object().path());
    return;
  }
  RewardBox& box = *_Rewardbox;
  // Experience and coins share Cashtogive, and the box's mRewardType tells them apart. Cards use
  // numCards and cardId instead and leave Cashtogive as it was.
  switch (mRewardType) {
    case RewardType::xp:
      box.mRewardType = RewardBox::RewardType::xp;
      box.Cashtogive = rewardCount;
      break;
    case RewardType::coins:
      box.mRewardType = RewardBox::RewardType::coins;
      box.Cashtogive = rewardCount;
      break;
    case RewardType::card:
      box.mRewardType = RewardBox::RewardType::card;
      box.numCards = rewardCount;
      box.cardId = rewardId;
      break;
  }
  // Activated only once its fields are filled, so whatever the box does on being enabled finds
  // this reward and not the previous one.
  box.object().setActive(true);
  ProfileStore& profile = object().scene().engine().profile();
  // Written before the refresh below, which reads the flag back and switches the entry to its
  // claimed look.
  keys::achievement(Achievmentid).write(profile, keys::kFlagSet);
  profile.save();
  UpdateAchievement();
  completed = true;
  available = false;
}

// The strings are the names that outside data binds to, so they must stay as spelled even if a
// member is renamed. Values that the refresh works out, such as currentAchievment and `completed`,
// are not registered.
CB_COMPONENT(Achievement, t) {
  t.field("Achievmentid", &Achievement::Achievmentid).atLeast(0);
  t.field("mAchievementType", &Achievement::mAchievementType);
  // The code still applies max(…, 1) where it uses the goal, because this limit doesn't cover a
  // value assigned from code.
  t.field("maxAchievements", &Achievement::maxAchievements).atLeast(1);
  t.field("TargetId", &Achievement::TargetId).atLeast(0);
  t.field("rewardnameText", &Achievement::rewardnameText);
  t.field("MissionObjectiveText", &Achievement::MissionObjectiveText);
  t.field("RemainingText", &Achievement::RemainingText);
  t.field("RewardText", &Achievement::RewardText);
  t.field("TargetImg", &Achievement::TargetImg);
  t.field("TargetText", &Achievement::TargetText);
  t.field("rewardImage", &Achievement::rewardImage);
  t.field("ClaimBtn", &Achievement::ClaimBtn);
  t.field("tick", &Achievement::tick);
  t.field("xpImg", &Achievement::xpImg);
  t.field("moneyImg", &Achievement::moneyImg);
  t.field("WinImg", &Achievement::WinImg);
  t.field("mRewardType", &Achievement::mRewardType);
  t.field("rewardId", &Achievement::rewardId).atLeast(0);
  t.field("rewardCount", &Achievement::rewardCount).atLeast(0);
  t.field("normalColor", &Achievement::normalColor);
  t.field("highlightColor", &Achievement::highlightColor);
  t.field("FillBar", &Achievement::FillBar);
  t.field("MissionNumberText", &Achievement::MissionNumberText);
  t.field("_Rewardbox", &Achievement::_Rewardbox);
  t.method("Claim", &Achievement::Claim);
  t.method("UpdateAchievement", &Achievement::UpdateAchievement);
}

}  // namespace cb
