// The ad manager's creation and first frame: the singleton, the advertising
// type and market, the interstitial gap per type, placeholders and the logo.

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiRect.h"
#include "support/TestEngine.h"
#include "AdTestSupport.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

class ADManagerSetup : public AdFixture {};

// Each case gets an engine of its own, because the market and the type are settled while the
// manager's scene loads. With EN an SDK answer of 0 still ends as ggtype 3; with CN or APP the
// answer is taken as it comes, even a 9.
TEST_F(ADManagerSetup, AdvertisingTypeIsForcedTo3OutsideDomesticMode) {
  struct Case {
    gnhw market;
    int answer;
    bool domestic;
    int ggtype;
  };
  const Case cases[] = {
      {gnhw::EN, 0, false, 3}, {gnhw::EN, 1, false, 3}, {gnhw::EN, 2, false, 3},
      {gnhw::CN, 0, true, 0},  {gnhw::CN, 2, true, 2},  {gnhw::APP, 1, true, 1},
      {gnhw::CN, 9, true, 9},  // used unchecked in domestic mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "market " << int(c.market) << ", SDK answer " << c.answer);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    // The answer has to be in place before the load, since the manager queries the type while it
    // is being created.
    fake.answers["getGGtype"] = c.answer;
    log.clear();
    engine.load(test::adManagerScene(test::market(c.market)));
    ASSERT_TRUE(ADManager::_instance);
    EXPECT_EQ(ADManager::_instance->isGuoNei, c.domestic);
    EXPECT_EQ(ADManager::_instance->ggtype, c.ggtype);
    // The SDK is asked exactly once, and for EN too, where its answer is then overridden.
    EXPECT_EQ(fake.activityQueries, std::vector<std::string>{"getGGtype"});
    const auto lines = log.all();
    const std::vector<std::string> expected = {"===awake==", "==ggtype==" + std::to_string(c.ggtype)};
    // The whole log is compared, so creation may write these two lines and no others; the
    // "===Start==" line belongs to the first frame, which has not run here.
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(ADManagerSetup, InterstitialGapIsSetFromTheTypeOnTheFirstFrame) {
  // Pairs of advertising type and expected gap in seconds. Types 0 and 5 have no gap, so their
  // limit is still 0 after the frame.
  const std::pair<int, int> cases[] = {{1, 60}, {2, 20}, {3, 1}, {0, 0}, {5, 0}};
  for (auto [type, gap] : cases) {
    SCOPED_TRACE(type);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = type;
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    ADManager& ad = *ADManager::_instance;
    EXPECT_EQ(ad.insertTimeLimit, 0) << "the gap is set on the first frame, not on creation";
    engine.frames(1);
    EXPECT_EQ(ad.insertTimeLimit, gap);
  }
}

TEST_F(ADManagerSetup, FirstInstanceWinsAndSurvivesSceneLoads) {
  ADManager& first = make(gnhw::CN, 1);
  // The address is kept so that the lookup by name further down can tell the surviving object from
  // a copy with the same name.
  SceneObject* firstObject = &first.object();
  // Forgets the first instance's own type query, so that any query found later must come from the
  // copy.
  sdk.clear();
  // A later scene carrying its own copy.
  te.engine.scenes().loadJsonNow(nlohmann::json::parse(test::adManagerScene(test::market(gnhw::EN))), "copy.json", 1);
  te.frames(1);
  EXPECT_EQ(ADManager::_instance.get(), &first);
  EXPECT_EQ(te.scene().find("ADManager"), firstObject);
  EXPECT_FALSE(first.object().destroyed());
  EXPECT_EQ(te.scene().findComponents<ADManager>().size(), 1u);
  EXPECT_TRUE(sdk.activityQueries.empty()) << "the copy must not query the SDK";
  EXPECT_TRUE(first.isGuoNei) << "the copy's market must not take over";
}

TEST_F(ADManagerSetup, FailedTypeQueryLeavesAdvertsOff) {
  // The query throws during creation. The manager catches that, logs one error and stays at type
  // 0, even for EN, where an answer would have become 3.
  sdk.failing = {"getGGtype"};
  ADManager& ad = make(gnhw::EN, 1);
  EXPECT_EQ(ad.ggtype, 0);
  const auto errors = log.atLeast(spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("getGGtype"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("adverts stay off"), std::string::npos) << errors[0];
  // And the getter passes the Java exception on.
  EXPECT_THROW(ad.getGGType(), ChannelSdkError);
}

TEST_F(ADManagerSetup, UnknownMarketInTheSceneFileIsRejectedWithItsPath) {
  // A plain try block is used because the test reads the message as well as checking the
  // exception's type.
  try {
    te.load(test::adManagerScene(R"("Locale_area": 5)"));
    FAIL() << "market 5 loaded";
  } catch (const SceneError& e) {
    const std::string what = e.what();
    // The path leads to the first object, its first component and the field there, so a content
    // author can find the bad value.
    EXPECT_NE(what.find("test.json: /objects/0/components/0/Locale_area"), std::string::npos) << what;
    EXPECT_NE(what.find("0 (EN), 1 (CN) or 2 (APP)"), std::string::npos) << what;
  }
  // The load failed before a manager could register itself as the singleton.
  EXPECT_FALSE(ADManager::_instance);
}

TEST_F(ADManagerSetup, FirstFrameShowsTheBannerAndPlacesThePlaceholder) {
  ADManager& ad = make(gnhw::CN, 1);
  // Any day from 3 on opens the date gate. It must be set before the first frame, which asks for
  // the banner; with a lower value that request would be dropped without a log line.
  ad.GetDay = 5;
  log.clear();
  te.frames(1);
  EXPECT_EQ(sdk.methods(), std::vector<std::string>{"showBanner"});
  EXPECT_EQ(log.all(), (std::vector<std::string>{"===Start==", "==bnner广告=", "==showBanner=="}));
  ASSERT_TRUE(ad.banerobj);
  EXPECT_EQ(ad.banerobj->name, "bannerTest");
  // Centred at (740, 560) on the 1280 x 720 screen, 100 high: x stays, the centre drops to 50.
  auto* rt = ad.banerobj->get<UiRect>();
  EXPECT_EQ(rt->position(), glm::vec3(740, 50, 0));
  // The centre at 50 less half the height of 100 gives a lower edge of 0.
  EXPECT_FLOAT_EQ(rt->screenRect().y, 0.f) << "it rests on the bottom edge";
  // Moved once: later changes stay.
  rt->offset = {0, 0};
  // With a zero offset the centre is the middle of the screen, 1280 / 2 by 720 / 2. A placement
  // repeated on each frame would pull y back to 50.
  te.frames(2);
  EXPECT_EQ(rt->position(), glm::vec3(640, 360, 0));
}

TEST_F(ADManagerSetup, LogoShowsForTwoAndAHalfSecondsOnlyInDomesticMode) {
  // In the two rows without isApplication the logo starts in the opposite of its expected state,
  // so the first frame has to change it. The other two rows start and stay in the same state.
  struct Case {
    gnhw market;
    bool isApplication;
    bool logoStartsActive;
    bool shownAfterStart;
    bool shownAt3s;
  };
  const Case cases[] = {
      {gnhw::CN, false, false, true, false},
      {gnhw::EN, false, true, false, false},
      {gnhw::CN, true, false, false, false},  // left untouched
      {gnhw::EN, true, true, true, true},     // left untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "market " << int(c.market) << " isApplication " << c.isApplication);
    test::TestEngine engine;
    engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    engine.load(test::adManagerScene(test::market(c.market) +
                                     (c.isApplication ? R"(, "isApplication": true)" : "")));
    SceneObject* logo = ADManager::_instance->object().findChild("Canvas_AD/Image");
    // Set between load and first frame, because the first frame is what shows or hides the logo.
    logo->setActive(c.logoStartsActive);
    engine.frames(1);
    EXPECT_EQ(logo->isActive(), c.shownAfterStart);
    // Stops just short of the 2.5 seconds; the 0.2 seconds that follow carry the clock past them,
    // to about 2.6.
    engine.run(2.4f);
    EXPECT_EQ(logo->isActive(), c.shownAfterStart);
    engine.run(0.2f);
    EXPECT_EQ(logo->isActive(), c.shownAt3s);
  }
}

TEST_F(ADManagerSetup, MissingPlaceholdersAreNamedAndTheRestGoesOn) {
  sdk.answers["getGGtype"] = 1;
  te.load(R"({"objects": [{"name": "ADManager", "components": [{"type": "ADManager", "Locale_area": 1}],
    "children": [{"name": "Canvas_AD", "children": [{"name": "ADTest", "children": [{"name": "native"}]}]}]}]})");
  ADManager& ad = *ADManager::_instance;
  ad.GetDay = 5;
  te.frames(1);
  const auto errors = log.atLeast(spdlog::level::err);
  // One error line lists all the missing placeholders together, instead of one line for each.
  ASSERT_EQ(errors.size(), 1u);
  for (const char* name : {"Canvas_AD/Image", "Canvas_AD/ADTest/bannerTest", "Canvas_AD/ADTest/gameCenterDialog"})
    EXPECT_NE(errors[0].find(name), std::string::npos) << name << " not named in: " << errors[0];
  // The comma ends the searched name, so a longer path that begins the same way would not match.
  EXPECT_EQ(errors[0].find("Canvas_AD/ADTest/native,"), std::string::npos) << "a present placeholder was named";
  EXPECT_EQ(sdk.methods(), std::vector<std::string>{"showBanner"}) << "the banner still goes out";
}

}  // namespace
}  // namespace cb
