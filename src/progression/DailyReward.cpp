/*
 * Presents one day's reward and its state. The texts and picture are set on the first frame from
 * the entry's own fields, with a card reward's picture looked up in the GameCharacters roster.
 * UpdateInfo can be called repeatedly: it resets the outline, compares id with the index it is
 * given and hands over to Available, Claimed or Locked, each of which sets all three marks.
 */
#include "progression/DailyReward.h"

#include <spdlog/spdlog.h>

#include "battle/GameCharacters.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kYellow{1.f, 0.92f, 0.016f, 1.f};


}  // namespace

void DailyReward::onFirstFrame() {
  if (dayText) dayText->text = "第" + std::to_string(id + 1) + "天";
  if (rewardText) rewardText->text = "+" + std::to_string(rewardCount);
  if (!avatarImg) return;
  if (_rewardtype == RewardType::cash) {
    avatarImg->sprite = spCash;
    return;
  }
  // Without a GameCharacters instance the picture stays as it is and nothing is logged; the
  // warning is for a roster that lacks the type.
  const Stats* type = GameCharacters::instance ? GameCharacters::instance->templateStats(rewardId) : nullptr;
  if (type)
    avatarImg->sprite = type->avatar;
  else if (GameCharacters::instance)
    spdlog::warn("daily reward '{}': unit type {} is not in the roster; its picture is not shown", object().path(),
                 rewardId);
}

void DailyReward::UpdateInfo(int availableReward) {
  // The plain outline is restored first because Claimed and Locked do not touch it; otherwise an
  // entry would stay yellow after being claimed.
  if (auto* outline = object().get<Outline>()) {
    outline->effectColor = kWhite;
    outline->effectDistance = {-2.f, -2.f};
  }
  // With availableReward 3, ids 0 to 2 show as claimed, 3 as available and 4 to 6 as locked.
  if (id == availableReward)
    Available();
  else if (id < availableReward)
    Claimed();
  else
    Locked();
}

void DailyReward::Available() {
  if (auto* outline = object().get<Outline>()) {
    outline->effectColor = kYellow;
    outline->effectDistance = {-3.f, -3.f};
  }
  setActive(xlock, false);
  setActive(hint, true);
  setActive(tickmark, false);
}

void DailyReward::Claimed() {
  setActive(xlock, false);
  setActive(hint, false);
  setActive(tickmark, true);
}

void DailyReward::Locked() {
  setActive(xlock, true);
  setActive(hint, false);
  setActive(tickmark, false);
}

CB_COMPONENT(DailyReward, t) {
  t.field("rewardText", &DailyReward::rewardText);
  t.field("dayText", &DailyReward::dayText);
  t.field("avatarImg", &DailyReward::avatarImg);
  t.field("rewardId", &DailyReward::rewardId).atLeast(0);
  t.field("rewardCount", &DailyReward::rewardCount).atLeast(0);
  t.field("id", &DailyReward::id).atLeast(0);
  t.field("xlock", &DailyReward::xlock);
  t.field("hint", &DailyReward::hint);
  t.field("tickmark", &DailyReward::tickmark);
  t.field("sp", &DailyReward::sp);
  t.field("spCash", &DailyReward::spCash);
  // Read through the FieldCodec in the header, which accepts only 0 or 1.
  t.field("_rewardtype", &DailyReward::_rewardtype);
  t.method("UpdateInfo", &DailyReward::UpdateInfo);
}

}  // namespace cb
