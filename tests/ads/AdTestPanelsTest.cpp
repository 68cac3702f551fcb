// The channel SDK's test panel (Demo) and the self-contained advert manager
// (AdsManager) over the simulated ad networks.

#include <gtest/gtest.h>

#include "AdTestSupport.h"
#include "ads/AdsManager.h"
#include "ads/Demo.h"
#include "ads/SDKPlatformManager.h"
#include "platform/core/Scene.h"
#include "platform/device/AdServices.h"
#include "platform/device/ScreenOrientation.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

// A small stand for the panel: its fields refer to objects by path, and "Native" starts inactive
// so that a test can see it being shown.
constexpr const char* kDemoScene = R"({"objects": [{"name": "Demo", "components": [{"type": "Demo",
    "goodnum": "@/Demo/Goods", "menu": "@/Demo/Menu", "nativeImg": "@/Demo/Native"}],
    "children": [{"name": "Goods", "components": [{"type": "Text"}]}, {"name": "Menu"},
                 {"name": "Native", "active": false}]}]})";

class TestPanel : public AdFixture {
 protected:
  Demo& demo() { return *te.scene().findByPath("Demo", true)->get<Demo>(); }
};

TEST_F(TestPanel, EveryButtonReachesItsSdkCall) {
  ADManager& ad = ready(gnhw::CN, 1);
  te.load(kDemoScene);
  te.frames(1);
  struct Case {
    const char* button;
    MethodArg arg;
    const char* method;
    std::vector<JavaArg> args;
  };
  // The button names are looked up at run time. Some buttons bring fixed arguments of their own:
  // "showInsert" asks by index with 1 and "showNative" sends 30, 10 and 40, while "showInsertid"
  // passes on the text it was given.
  const Case cases[] = {
      {"showInsert", {}, "showInsertIdIndex", {1}},
      {"showInsertid", std::string("menu-7"), "showInsertId", {std::string("menu-7")}},
      {"showInsertSize", {}, "showInsertSzie", {50}},
      {"showInsertVideo", {}, "FullScreenVideo", {}},
      {"showVideo", {}, "showVideo", {}},
      {"showBanner", {}, "showBanner", {}},
      {"hideBanner", {}, "hideBanner", {}},
      {"showNative", {}, "showNative", {30, 10, 40}},
      {"hidNative", {}, "hideNative", {}},
      {"nativeImageBtnClicked", {}, "nativeImageBtnClicked_self", {}},
      {"onEvent", {}, "onEvent", {std::string("enterGame")}},
      {"haoping", {}, "haoping", {}},
      {"slts", {}, "slts", {16, std::monostate{}}},
      {"more", {}, "more", {}},
      {"yszc", {}, "yszc", {}},
      {"enterGameCenter", {}, "enterQuarnGameCenter", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    sdk.clear();
    // Without the reset, each interstitial after the first would fall inside the gap and make no
    // call.
    ad.insertTimeCount = 0;
    ASSERT_TRUE(invokeMethod(demo(), c.button, c.arg));
    ASSERT_EQ(sdk.calls.size(), 1u);
    EXPECT_EQ(sdk.calls[0].method, c.method);
    EXPECT_EQ(sdk.calls[0].args, c.args);
  }
  // exitgame asks for an interstitial with all its gates first.
  sdk.clear();
  ad.insertTimeCount = 0;
  ASSERT_TRUE(invokeMethod(demo(), "exitgame"));
  EXPECT_EQ(sdk.methods(), (std::vector<std::string>{"showInsert", "exitGame"}));
  // The callbacks' actions log.
  sdk.send("onBannerClose");
  // Callbacks arrive by name, so the odd spelling is part of the contract and has to stay the same
  // on both sides.
  sdk.send("enterQuarnGameCenterSucccess");
  // The callbacks' effects are looked for after a frame has run.
  te.frames(1);
  EXPECT_TRUE(log.has("=onclose=="));
  EXPECT_TRUE(log.has("获得奖励"));
  // The native-image button shows the element and calls nothing.
  sdk.clear();
  demo().showNativeImg();
  EXPECT_TRUE(demo().nativeImg->isActive());
  EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(TestPanel, TheRewardCounterRisesOnACompletedVideoAndAtOnceWithAdvertsOff) {
  for (int type : {1, 0}) {
    SCOPED_TRACE(type);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = type;
    // Stored before the panel is loaded, because the panel reads the counter on creation and shows
    // it before any frame runs.
    engine.engine.profile().setInt(Demo::kGoodsKey, 4);
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    engine.load(kDemoScene);
    Demo& d = *engine.scene().findByPath("Demo", true)->get<Demo>();
    EXPECT_EQ(d.goodnum->text, "4");
    EXPECT_EQ(ScreenOrientation::mode(), ScreenOrientation::Mode::AutoRotation);
    engine.frames(1);
    d.showVideo();
    // With type 1 the counter stays at 4 until the SDK reports a completed video and a frame has
    // run. With type 0 the reward is given inside showVideo, so there is nothing to wait for.
    if (type != 0) {
      EXPECT_EQ(d.goodnum->text, "4");
      fake.send("onVideoComplete");
      engine.frames(1);
    }
    EXPECT_EQ(d.goodnum->text, "5");
    // The new value must be in the profile as well as on the screen, or it would be lost with the
    // panel.
    EXPECT_EQ(engine.engine.profile().getInt(Demo::kGoodsKey, 0), 5);
  }
  // The orientation is global and was changed by creating the panel, so it is set to landscape for
  // the tests that follow.
  ScreenOrientation::set(ScreenOrientation::Mode::Landscape);
}

TEST_F(TestPanel, TheMenuHidesAfterTwoSecondsAndReturnsAfterFour) {
  ready(gnhw::CN, 1);
  te.load(kDemoScene);
  te.frames(1);
  SceneObject* menu = demo().menu.get();
  // The checks fall at about 1.9, 2.1 and 4.1 seconds, just before the menu hides, just after, and
  // just after its return.
  te.run(1.9f);
  EXPECT_TRUE(menu->isActive());
  te.run(0.2f);
  EXPECT_FALSE(menu->isActive());
  te.run(2.f);
  EXPECT_TRUE(menu->isActive());
}

// Does without the ad manager's fixture, since AdsManager talks to the simulated networks
// directly. Members are built in the order they are declared: the log first, so it is there before
// the engine, and then the services and networks that are taken from the engine.
class SelfContainedAds : public ::testing::Test {
 protected:
  void SetUp() override { AdsManager::instance = Ref<AdsManager>(); }
  test::LogLines log;
  test::TestEngine te;
  AdServices& services = te.engine.system<AdServices>();
  // The casts hold only while the test engine runs on the simulated services; they open up the
  // records that the interfaces do not offer.
  SimulatedAdNetwork& first = static_cast<SimulatedAdNetwork&>(services.firstNetwork());
  SimulatedCachingAdNetwork& second = static_cast<SimulatedCachingAdNetwork&>(services.secondNetwork());
  SimulatedRewardedVideoService& video = static_cast<SimulatedRewardedVideoService&>(services.rewardedVideo());

  // The extra fields are pasted straight into the JSON after the last fixed one, so they must
  // begin with a comma or be empty.
  AdsManager& make(const std::string& fields) {
    te.load(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager", "appId": "app-1",
        "BannerAdId": "banner-1", "InterstitialAdId": "inter-1", "OrvaneAdId": "game-9")" + fields + "}]}]}");
    return *AdsManager::instance;
  }
};

TEST_F(SelfContainedAds, StartsTheNetworksAndWalksAnInterstitialThroughItsEvents) {
  AdsManager& ads = make(R"(, "bHasBanner": true, "bShowBannerAtStart": true, "BannerAdPosition": 0)");
  te.frames(1);
  EXPECT_EQ(first.appId, "app-1");
  EXPECT_EQ(video.gameId, "game-9");
  EXPECT_EQ(first.bannerLoads, (std::vector<std::string>{"banner-1"}));
  EXPECT_TRUE(log.has("HandleAdLoaded event received"));
  EXPECT_TRUE(second.hasInterstitial(CachingAdNetwork::kDefaultLocation));

  ads.ShowInter();
  EXPECT_EQ(first.interstitialsShown, 1);
  EXPECT_TRUE(log.has("HandleAdOpened event received"));
  // Showing reports the opening at once; the closing follows on the next frame. The manager then
  // requests a new interstitial, which needs one more frame to load.
  te.frames(1);
  EXPECT_TRUE(log.has("HandleAdClosed event received"));
  ASSERT_TRUE(ads.interstitial);
  EXPECT_FALSE(ads.interstitial->isLoaded()) << "a fresh interstitial is asked for at once";
  te.frames(1);
  EXPECT_TRUE(ads.interstitial->isLoaded());

  ads.ShowCB();
  // The first call used up the cached interstitial, so this one shows nothing and the count stays
  // at 1.
  ads.ShowCB();  // nothing cached now: caches another
  EXPECT_EQ(second.shown.size(), 1u);
  te.frames(1);
  EXPECT_TRUE(second.hasInterstitial(CachingAdNetwork::kDefaultLocation));
  ads.ShowOrvane();
  EXPECT_EQ(video.shows, (std::vector<std::string>{""}));
  ads.CloseBanner();
  EXPECT_EQ(first.banners(), 0);
}

TEST_F(SelfContainedAds, WithoutFillTheFailureIsLoggedAndShowingAsksAgain) {
  // Switched off before the manager is made, so that its very first requests already fail.
  first.fill = false;
  AdsManager& ads = make("");
  te.frames(2);
  EXPECT_TRUE(log.has("HandleFailedToReceiveAd event received with message: No fill"));
  EXPECT_EQ(first.banners(), 0) << "no banner without bHasBanner";
  ads.ShowBanner();
  EXPECT_EQ(first.banners(), 0);
  InterstitialAd* before = ads.interstitial.get();
  ads.ShowInter();
  // Showing an interstitial that never loaded replaces it with a new request. The old pointer is
  // only compared, never followed, as its object may be gone.
  EXPECT_NE(ads.interstitial.get(), before);
  EXPECT_EQ(first.interstitialsShown, 0);
}

TEST_F(SelfContainedAds, OneInstanceForTheRun) {
  AdsManager& ads = make("");
  te.frames(1);
  te.load(R"({"objects": [{"name": "Ads again", "components": [{"type": "AdsManager"}]}]})");
  te.frames(1);
  EXPECT_EQ(AdsManager::instance.get(), &ads);
  // The second object is removed as a whole, not just its component.
  EXPECT_EQ(te.scene().find("Ads again"), nullptr);
  // Both calls must give the same object, so the addresses are compared.
  EXPECT_EQ(&SDKPlatformManager::getInstance(), &SDKPlatformManager::getInstance());
}

}  // namespace
}  // namespace cb
