/*
 * Connects scene buttons to three advert sources taken from AdServices. The first frame
 * initializes the first network before requesting from it, then prepares the rewarded video and
 * the second network. Banner and interstitial are objects held here: a new request replaces the
 * one held, and closing an interstitial requests the next. The second network's interstitial and
 * the rewarded video are reached by calls alone, with nothing of them kept in this class.
 */
#include "ads/AdsManager.h"

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(AdsManager, t) {
  t.field("appId", &AdsManager::appId);
  t.field("BannerAdId", &AdsManager::BannerAdId);
  t.field("InterstitialAdId", &AdsManager::InterstitialAdId);
  t.field("BannerAdPosition", &AdsManager::BannerAdPosition);
  t.field("bHasBanner", &AdsManager::bHasBanner);
  t.field("bShowBannerAtStart", &AdsManager::bShowBannerAtStart);
  t.field("OrvaneAdId", &AdsManager::OrvaneAdId);
  t.method("ShowBanner", &AdsManager::ShowBanner);
  t.method("CloseBanner", &AdsManager::CloseBanner);
  t.method("ShowInter", &AdsManager::ShowInter);
  t.method("ShowOrvane", &AdsManager::ShowOrvane);
  t.method("ShowCB", &AdsManager::ShowCB);
}

Ref<AdsManager> AdsManager::instance;

void AdsManager::onCreate() {
  if (instance && instance.get() != this) {
    // A second copy destroys its whole scene object and returns before it can take over instance
    // or be kept across scenes.
    object().scene().destroy(&object());
    return;
  }
  instance = this;
  object().scene().keepAcrossScenes(&object());
}

void AdsManager::onFirstFrame() {
  AdServices& s = services();
  s.firstNetwork().initialize(appId);
  if (bShowBannerAtStart) RequestBanner();
  RequestInterstitial();
  s.rewardedVideo().initialize(OrvaneAdId);
  s.secondNetwork().cacheInterstitial(CachingAdNetwork::kDefaultLocation);
}

void AdsManager::ShowBanner() { RequestBanner(); }

void AdsManager::CloseBanner() { bannerView.reset(); }

void AdsManager::ShowInter() {
  // A press with nothing loaded only starts a request, so the advert can show at a later press at
  // the earliest.
  if (interstitial && interstitial->isLoaded())
    interstitial->show();
  else
    RequestInterstitial();
}

void AdsManager::ShowOrvane() { services().rewardedVideo().show(); }

void AdsManager::ShowCB() {
  CachingAdNetwork& net = services().secondNetwork();
  if (net.hasInterstitial(CachingAdNetwork::kDefaultLocation))
    net.showInterstitial(CachingAdNetwork::kDefaultLocation);
  else
    net.cacheInterstitial(CachingAdNetwork::kDefaultLocation);
}

void AdsManager::RequestBanner() {
  // Guards the button as well as the start: with bHasBanner false, ShowBanner does nothing either.
  if (!bHasBanner) return;
  bannerView = services().firstNetwork().createBanner(BannerAdId, BannerAdPosition);
  bannerView->load();
}

void AdsManager::RequestInterstitial() {
  interstitial = services().firstNetwork().createInterstitial(InterstitialAdId);
  // The handlers go with the interstitial object, which this component owns.
  InterstitialAd::Events& e = interstitial->events;
  // The handlers are in place before load() below, so that no outcome of the request is missed.
  e.loaded = [] { spdlog::debug("HandleAdLoaded event received"); };
  e.failedToLoad = [](const std::string& message) {
    spdlog::debug("HandleFailedToReceiveAd event received with message: {}", message);
  };
  e.opened = [] { spdlog::debug("HandleAdOpened event received"); };
  // The handler holds a bare this, so it carries the life token and checks it before touching the
  // component.
  e.closed = [life = lifeToken(), this] {
    spdlog::debug("HandleAdClosed event received");
    // Replaces the interstitial whose handler this is: it runs last, after which nothing of it is used.
    if (life->alive) RequestInterstitial();
  };
  e.leavingApplication = [] { spdlog::debug("HandleAdLeavingApplication event received"); };
  interstitial->load();
}

AdServices& AdsManager::services() const { return object().scene().engine().system<AdServices>(); }

}  // namespace cb
