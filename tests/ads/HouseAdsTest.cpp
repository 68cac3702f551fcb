// The rewarded-video dialog, the house adverts, the game-centre prompt and the
// channel's domestic-only buttons.

#include <set>

#include <gtest/gtest.h>

#include "AdTestSupport.h"
#include "ads/CustomAd.h"
#include "ads/CustomAdsPanel.h"
#include "ads/MoreScript.h"
#include "ads/QuarnScript.h"
#include "ads/RewardedVideo.h"
#include "ads/YszcScripte.h"
#include "platform/core/Scene.h"
#include "platform/device/AdServices.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;
using namespace std::chrono;

// Loads small scenes holding one house-advert component next to the ad manager, calls the
// component's methods as a button would, and checks which objects end up active and what the SDK
// was asked. The manager's market, flags and advert type decide most outcomes, so it is loaded
// first and the component's scene second. Two pieces of static state outlive a test: the panel's
// count of showings, set to 0 before each test, and the date source, which is pointed at the
// fixture's own date and put back afterwards.
class HouseAds : public AdFixture {
 protected:
  void SetUp() override {
    CustomAdsPanel::AdShown = 0;
    // Reads the member at each call, so a test can move to another day by assigning date.
    QuarnScript::today = [this] { return date; };
  }
  // Must be replaced before the fixture goes, since the function set above holds a pointer to it.
  void TearDown() override { QuarnScript::today = [] { return ADManager::today(); }; }
  year_month_day date{year(2026), month(5), day(14)};
};

TEST_F(HouseAds, RewardedVideoConfirmsThenRewardsWhenTheVideoCompletes) {
  for (int type : {3, 0}) {
    SCOPED_TRACE(type);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = type;
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    // The manager outlives this second load: the callbacks sent further down still reach it.
    engine.load(R"({"objects": [{"name": "Canvas"}, {"name": "Offer", "components": [{"type": "RewardedVideo",
      "AreYouSure": "@/Offer/Sure", "Reward": "@/Offer/Reward", "advertisingGameId": "game-7"}],
      "children": [{"name": "Sure", "active": false}, {"name": "Reward", "active": false}]}]})");
    engine.frames(1);
    // An unchecked cast, valid only while the engine's rewarded-video service is the simulated
    // one.
    auto& service = static_cast<SimulatedRewardedVideoService&>(engine.engine.system<AdServices>().rewardedVideo());
    EXPECT_EQ(service.gameId, "game-7");
    RewardedVideo& rv = *engine.scene().find("Offer")->get<RewardedVideo>();
    rv.AskPermission();
    EXPECT_TRUE(rv.AreYouSure->isActive());
    rv.ShowRewardedVideo();
    EXPECT_FALSE(rv.AreYouSure->isActive());
    // Adverts off: the reward at once. Otherwise when the SDK reports the video watched.
    EXPECT_EQ(rv.Reward->isActive(), type == 0);
    if (type != 0) {
      EXPECT_EQ(fake.count("showVideo"), 1);
      fake.send("onVideoClose");
      engine.frames(1);
      EXPECT_FALSE(rv.Reward->isActive()) << "closed early: nothing";
      // Closing did not discard the stored reward, so a completion without a new request still
      // grants it.
      fake.send("onVideoComplete");
      engine.frames(1);
      EXPECT_TRUE(rv.Reward->isActive());
    }
  }
}

TEST_F(HouseAds, APanelShowsARandomAdvertAndClosesItselfFromTheThirdShowing) {
  ready(gnhw::EN, 1);
  te.load(R"({"objects": [{"name": "Panel", "active": false, "components": [{"type": "CustomAdsPanel",
      "AllAds": ["@/Ads/A", "@/Ads/B"], "AdImage": "@/Panel/Picture", "TitleText": "@/Panel/Title",
      "TagLineText": "@/Panel/Tag", "_mainPanel": "@/Panel"}],
      "children": [{"name": "Picture", "components": [{"type": "Image"}]}, {"name": "Title", "components": [{"type": "Text"}]},
                   {"name": "Tag", "components": [{"type": "Text"}]}]},
    {"name": "Ads", "children": [
      {"name": "A", "components": [{"type": "CustomAd", "AdSprite": "ads/house/dragon_keep", "Title": "Dragon Keep", "Link": "dragonkeep", "TagLine": "Hold the walls"}]},
      {"name": "B", "components": [{"type": "CustomAd", "AdSprite": "ads/house/tide_raiders", "Title": "Tide Raiders", "Link": "tideraiders", "TagLine": "Sail and plunder"}]}]}]})");
  // The panel starts inactive, so it is looked up by path with the flag that includes inactive
  // objects.
  SceneObject* panel = te.scene().findByPath("Panel", true);
  CustomAdsPanel& p = *panel->get<CustomAdsPanel>();
  std::set<std::string> titles;
  for (int showing = 1; showing <= 4; ++showing) {
    SCOPED_TRACE(showing);
    panel->setActive(true);
    // Showings 1 and 2 stay open. In 3 and 4 the panel is already inactive again when
    // setActive(true) returns, though the count and the texts were still updated.
    EXPECT_EQ(panel->isActive(), showing <= 2);
    EXPECT_EQ(CustomAdsPanel::AdShown, showing);
    // The choice is random, so the texts are compared with the advert that currentAd points to and
    // not with a fixed title.
    const CustomAd& shown = *p.AllAds[std::size_t(p.currentAd)];
    EXPECT_EQ(p.TitleText->text, shown.Title);
    EXPECT_EQ(p.TagLineText->text, shown.TagLine);
    EXPECT_EQ(p.AdImage->sprite, shown.AdSprite);
    titles.insert(shown.Title);
    panel->setActive(false);
  }
  // Four random picks may all be the same advert, so no more than one title can be demanded.
  EXPECT_GE(titles.size(), 1u);
  // A second panel counts in the same run.
  SceneObject* other = te.scene().createObject("Other", nullptr);
  // Deactivated before the component is added, so that _mainPanel is set by the time the panel
  // wakes. This is showing 5 of the shared count, so it closes at once, even without adverts.
  other->setActive(false);
  other->add<CustomAdsPanel>()->_mainPanel = other;
  other->setActive(true);
  EXPECT_FALSE(other->isActive());
}

TEST_F(HouseAds, TheGameCentrePromptShowsOnADayOfTheMonthNotYetVisited) {
  struct Case {
    int stored;
    unsigned today;
    bool shown;
  };
  // The 14th of May with the 14th stored (today, or the same day of an earlier month): hidden.
  for (const Case& c : {Case{0, 14, true}, Case{13, 14, true}, Case{14, 14, false}, Case{14, 15, true}}) {
    SCOPED_TRACE(c.stored);
    SCOPED_TRACE(c.today);
    test::TestEngine engine;
    engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>()).answers["getGGtype"] = 1;
    // A stored value of 0 means that the key is not written at all, which tests the first visit.
    if (c.stored) engine.engine.profile().setInt(QuarnScript::kDayKey, c.stored);
    date = year_month_day{year(2026), month(5), day(c.today)};
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    engine.load(R"({"objects": [{"name": "Centre", "components": [{"type": "QuarnScript", "btn1": "@/Prompt"}]},
                                {"name": "Prompt"}]})");
    engine.frames(1);
    EXPECT_EQ(engine.scene().findByPath("Prompt", true)->isActive(), c.shown);
  }
}

TEST_F(HouseAds, EnteringTheGameCentreStoresTheDayOnTheSdksWordOnly) {
  ready(gnhw::CN, 1);
  te.load(R"({"objects": [{"name": "Centre", "components": [{"type": "QuarnScript", "gamecenterLayer": "@/Dialog",
      "btn1": "@/Prompt", "btn2": "@/Second"}]}, {"name": "Dialog", "active": false}, {"name": "Prompt"}, {"name": "Second"}]})");
  te.frames(1);
  QuarnScript& q = *te.scene().find("Centre")->get<QuarnScript>();
  EXPECT_TRUE(log.has("=======recourdday:0"));
  q.clickbtn();
  EXPECT_TRUE(q.gamecenterLayer->isActive());
  q.open();
  EXPECT_EQ(sdk.count("enterQuarnGameCenter"), 1);
  // A frame without an answer from the SDK: opening the centre alone must neither store the day
  // nor hide the prompt.
  te.frames(1);
  EXPECT_EQ(te.engine.profile().getInt(QuarnScript::kDayKey, 0), 0) << "no word from the SDK yet";
  EXPECT_TRUE(q.btn1->isActive());
  sdk.send("enterQuarnGameCenterSucccess");
  te.frames(1);
  EXPECT_TRUE(log.has(" == enter=="));
  EXPECT_FALSE(q.btn1->isActive());
  EXPECT_FALSE(q.btn2->isActive());
  EXPECT_EQ(te.engine.profile().getInt(QuarnScript::kDayKey, 0), 14);
  ASSERT_EQ(sdk.count("androidToast"), 1);
  // The toast is the last call recorded, so the reward message comes after the request to enter.
  EXPECT_EQ(sdk.calls.back().args, (std::vector<JavaArg>{std::string("恭喜获得奖励")}));
  // A month later, on the same day of the month, the prompt stays hidden.
  date = year_month_day{year(2026), month(6), day(14)};
  // Loaded into the same engine, so the profile still holds 14 from May, which equals the 14th of
  // June.
  te.load(R"({"objects": [{"name": "Centre", "components": [{"type": "QuarnScript", "btn1": "@/Prompt"}]}, {"name": "Prompt"}]})");
  te.frames(1);
  EXPECT_FALSE(te.scene().findByPath("Prompt", true)->isActive());
}

TEST_F(HouseAds, TheChannelsButtonsShowInDomesticModeOnly) {
  struct Case {
    gnhw market;
    bool hasMore, isApplication;
    bool more, privacy;
  };
  // Read as rules: the privacy button depends only on the market, while the other one also needs
  // hasMore set and isApplication unset.
  const Case cases[] = {
      {gnhw::EN, true, false, false, false},  {gnhw::CN, true, false, true, true},
      {gnhw::APP, true, false, true, true},   {gnhw::CN, false, false, false, true},
      {gnhw::CN, true, true, false, true},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: market value 1 with hasMore and
    // without isApplication reads 110.
    SCOPED_TRACE(int(c.market) * 100 + c.hasMore * 10 + c.isApplication);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = 1;
    engine.load(test::adManagerScene(test::market(c.market) + R"(, "hasMore": )" + (c.hasMore ? "true" : "false") +
                                     R"(, "isApplication": )" + (c.isApplication ? "true" : "false")));
    engine.load(R"({"objects": [{"name": "More", "components": [{"type": "MoreScript"}]},
                                {"name": "Privacy", "components": [{"type": "YszcScripte"}]}]})");
    engine.frames(1);
    // find() passes over inactive objects, so a null result means that the button is hidden or
    // gone.
    EXPECT_EQ(engine.scene().find("More") != nullptr, c.more);
    EXPECT_EQ(engine.scene().find("Privacy") != nullptr, c.privacy);
    if (c.more) {
      engine.scene().find("More")->get<MoreScript>()->clickMore();
      EXPECT_EQ(fake.count("more"), 1);
    }
    if (c.privacy) {
      engine.scene().find("Privacy")->get<YszcScripte>()->clickMore();
      EXPECT_EQ(fake.count("yszc"), 1);
    }
  }
}

}  // namespace
}  // namespace cb
