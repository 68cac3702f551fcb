/*
 * Runs a chest that is tapped open against a slow refill. Taps (dianji) drain the bar while jd
 * puts a little back each second; an empty bar or the video offer leads to jiangli, which pays the
 * coins and schedules guanbi to hide the chest. The flag opened_ ties these paths together, so a
 * late video or an extra tap does not pay twice, and onEnable clears it for the next showing.
 */
#include "progression/BaoXiang.h"

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"
#include "progression/StatsManager.h"

namespace cb {

namespace {

void show(const Ref<Image>& i, bool on) {
  if (i) i->object().setActive(on);
}

// The bar's band where the video mark shows: from a quarter up to 0.07 above it.
constexpr float kOfferAt = 0.25f;
constexpr float kOfferBand = 0.07f;

}  // namespace

// Without a mask the bar reads as empty, so jd stands still and the first tap opens the chest.
float BaoXiang::fill() const { return mask ? mask->fillAmount : 0.f; }
void BaoXiang::setFill(float v) {
  if (mask) mask->setFillAmount(v);
}
bool BaoXiang::nearOffer() const { return fill() >= kOfferAt && fill() - kOfferBand <= kOfferAt; }

void BaoXiang::onEnable() {
  // Each showing starts closed: the look the last opening left is put back.
  opened_ = false;
  show(bxk, false);
  show(bx, true);
  setActive(coin, false);
}

void BaoXiang::onFirstFrame() {
  SceneObject& self = object();
  auto part = [&](const char* path) -> SceneObject* {
    SceneObject* o = self.findChild(path);
    if (!o) spdlog::error("bonus chest '{}': it has no child '{}'; give the chest its parts", self.path(), path);
    return o;
  };
  if (SceneObject* o = part("bx")) bx = o->get<Image>();
  if (SceneObject* o = part("bxk")) bxk = o->get<Image>();
  if (SceneObject* o = part("jdt/mask")) mask = o->get<Image>();
  if (SceneObject* o = part("Button")) bt = o->get<Button>();
  if (SceneObject* o = part("Button/sp")) sp = o->get<Image>();
  show(bxk, false);
  show(bx, true);
  setFill(1.f);
  if (bt) bt->onClick.addListener([this] { dianji(); });
  callRepeating("jd", 0.5f, 1.f);
}

void BaoXiang::dianji() {
  if (opened_) return;
  // From a full bar, seven taps without refill leave about 0.3, where the mark shows; the eighth
  // leaves about 0.2 and starts the offer.
  setFill(fill() - kTap);
  if (fill() <= kOfferAt && tosp) {
    // Cleared before the video is asked for, so further taps cannot ask again; onEnable does not
    // restore it.
    tosp = false;
    ADManager::Action open = [this] {
      // Taps may have emptied the bar, or the chest may have closed, before this runs.
      if (running() && !opened_) jiangli();
    };
    if (ADManager::_instance)
      ADManager::_instance->showVideo(ADManager::whileAlive(*this, std::move(open)), nullptr);
    else
      open();  // no ad manager in this run: as with adverts off, no video comes first
  }
  if (!opened_ && fill() <= 0.f) jiangli();
  if (nearOffer()) show(sp, tosp);
}

void BaoXiang::jd() {
  // An emptied bar stays empty until guanbi fills it again.
  if (fill() <= 0.f) return;
  if (fill() < 1.f) setFill(fill() + kRefill);
  if (!nearOffer()) show(sp, false);
}

void BaoXiang::jiangli() {
  if (opened_) return;
  opened_ = true;
  show(bx, false);
  show(bxk, true);
  setActive(coin, true);
  setText(coinText, "+" + std::to_string(coinReward));
  ProfileStore& profile = object().scene().engine().profile();
  keys::coins(keys::CoinsReader::Other).add(profile, coinReward);
  // Credited and saved before the one-second wait, so the coins do not depend on guanbi running.
  profile.save();
  callLater("guanbi", 1.f);
}

void BaoXiang::guanbi() {
  object().setActive(false);
  setFill(1.f);
  if (ADManager::_instance && ADManager::_instance->GetDay >= StatsManager::kBonusChestFromDay && StatsManager::Instance)
    StatsManager::Instance->yanshi();
}

CB_COMPONENT(BaoXiang, t) {
  t.field("timer", &BaoXiang::timer);
  t.field("tosp", &BaoXiang::tosp);
  t.field("coin", &BaoXiang::coin);
  t.field("coinReward", &BaoXiang::coinReward).atLeast(0);
  t.field("coinText", &BaoXiang::coinText);
  t.method("dianji", &BaoXiang::dianji);
  t.method("jd", &BaoXiang::jd);
  t.method("jiangli", &BaoXiang::jiangli);
  t.method("guanbi", &BaoXiang::guanbi);
}

}  // namespace cb
