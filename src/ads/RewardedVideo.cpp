/*
 * Leads from a question to a reward by switching scene objects on and off. The first frame readies
 * the video service, AskPermission and ShowRewardedVideo open and close the confirmation, and the
 * callback given to the ad manager ends in GiveReward.
 */
#include "ads/RewardedVideo.h"

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/device/AdServices.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(RewardedVideo, t) {
  t.field("AreYouSure", &RewardedVideo::AreYouSure);
  t.field("Reward", &RewardedVideo::Reward);
  t.field("Skipped", &RewardedVideo::Skipped);
  t.field("Failed", &RewardedVideo::Failed);
  t.field("ShowDialogues", &RewardedVideo::ShowDialogues);
  t.field("advertisingGameId", &RewardedVideo::advertisingGameId);
  t.method("AskPermission", &RewardedVideo::AskPermission);
  t.method("ShowRewardedVideo", &RewardedVideo::ShowRewardedVideo);
  t.method("GiveReward", &RewardedVideo::GiveReward);
}

void RewardedVideo::onCreate() {
  const SceneObject* canvas = object().scene().find("Canvas");
  spdlog::debug("{}", canvas ? canvas->path() : std::string("null"));
}

void RewardedVideo::onFirstFrame() {
  RewardedVideoService& service = object().scene().engine().system<AdServices>().rewardedVideo();
  // The service is reached through the engine, not owned here, so it may already be initialized
  // when this component starts.
  if (!service.isInitialized()) service.initialize(advertisingGameId);
}

void RewardedVideo::AskPermission() {
  if (AreYouSure) AreYouSure->setActive(true);
}

void RewardedVideo::ShowRewardedVideo() {
  // Closed before the manager check, so without a manager the dialog still goes away and no reward
  // shows.
  if (AreYouSure) AreYouSure->setActive(false);
  if (!ADManager::_instance) {
    spdlog::warn("RewardedVideo on {}: no ad manager; no video is shown", object().path());
    return;
  }
  // The lambda holds a bare this, hence the whileAlive wrapper around it.
  ADManager::_instance->showVideo(ADManager::whileAlive(*this, [this] { GiveReward(); }), nullptr);
}

void RewardedVideo::GiveReward() {
  if (Reward) Reward->setActive(true);
}

}  // namespace cb
