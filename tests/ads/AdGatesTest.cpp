// What reaches the channel SDK: the static calls with their names and
// arguments, and the gates in front of them (advertising type 0, the date
// gate, the interstitial gap).

#include <cstdlib>

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "AdTestSupport.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

class AdGates : public AdFixture {};

// Notes each callback as its kind and index in one string, so that a single comparison checks
// which ones came, with what index and in what order.
struct Receiver : ADCallback {
  std::vector<std::string> got;
  void onVideoComplete(int i) override { got.push_back("complete " + std::to_string(i)); }
  void onVideoFailed(int i) override { got.push_back("failed " + std::to_string(i)); }
  void onVideoClose(int i) override { got.push_back("close " + std::to_string(i)); }
  void onVideoShow(int i) override { got.push_back("show " + std::to_string(i)); }
};

TEST_F(AdGates, EveryOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
  ADManager& ad = ready(gnhw::CN, 1, R"("calssl": "org.example.Channel")");
  // One manager operation and the single SDK call it must cause. The SDK is called by method name,
  // so the spelling has to match to the letter and may differ from the C++ name:
  // showInsertCloseSize calls "showInsertSzie", yizc calls "yszc" and showslts calls "slts".
  struct Case {
    const char* what;
    std::function<void()> op;
    std::string method;
    // An absent string travels as std::monostate: showslts(16, std::nullopt) arrives as 16 and
    // monostate.
    std::vector<JavaArg> args;
  };
  // The interstitial rows set insertTimeCount to 0 first, because the request in the row before
  // has started the shared gap and would get them refused. The full screen video comes right after
  // such a request without a reset, so the gap does not hold it back.
  const std::vector<Case> cases = {
      {"showBanner()", [&] { ad.showBanner(); }, "showBanner", {}},
      {"showBanner(adc)", [&] { ad.showBanner([] {}); }, "showBanner", {}},
      {"hideBanner", [&] { ad.hideBanner(); }, "hideBanner", {}},
      {"showInsert", [&] { ad.insertTimeCount = 0; ad.showInsert(); }, "showInsert", {}},
      {"showInsertIdIndex", [&] { ad.insertTimeCount = 0; ad.showInsertIdIndex(7); }, "showInsertIdIndex", {7}},
      {"showInsertId", [&] { ad.insertTimeCount = 0; ad.showInsertId("home"); }, "showInsertId", {std::string("home")}},
      {"showInsertCloseSize", [&] { ad.insertTimeCount = 0; ad.showInsertCloseSize(50); }, "showInsertSzie", {50}},
      {"showFullScreenVideo", [&] { ad.showFullScreenVideo(); }, "FullScreenVideo", {}},
      {"showVideo(action)", [&] { ad.showVideo([] {}, nullptr); }, "showVideo", {}},
      {"showNativeImage", [&] { ad.showNativeImage([](const auto&) {}); }, "showNativeImage_self", {}},
      {"showNativeImageId", [&] { ad.showNativeImageId([](const auto&) {}, "0", "1;2;3;4", std::nullopt, 3); },
       "showNativeImage_selfId", {std::string("0"), std::string("1;2;3;4"), std::monostate{}, 3}},
      {"nativeImageBtnClicked", [&] { ad.nativeImageBtnClicked(); }, "nativeImageBtnClicked_self", {}},
      {"showNative", [&] { ad.showNative(30, 10, 40); }, "showNative", {30, 10, 40}},
      {"hideNative", [&] { ad.hideNative(); }, "hideNative", {}},
      {"enterQuarnGameCenter", [&] { ad.enterQuarnGameCenter([] {}); }, "enterQuarnGameCenter", {}},
      {"onEvent", [&] { ad.onEvent("enterGame"); }, "onEvent", {std::string("enterGame")}},
      {"yizc", [&] { ad.yizc(); }, "yszc", {}},
      {"more", [&] { ad.more(); }, "more", {}},
      {"showslts", [&] { ad.showslts(16, std::nullopt); }, "slts", {16, std::monostate{}}},
      {"androidToast", [&] { ad.androidToast("hi"); }, "androidToast", {std::string("hi")}},
      {"haoping", [&] { ad.haoping(); }, "haoping", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdk.clear();
    c.op();
    ASSERT_EQ(sdk.calls.size(), 1u) << describeJavaArgs({});
    // The class name is the one given in the scene's "calssl" field.
    EXPECT_EQ(sdk.calls[0].javaClass, "org.example.Channel");
    EXPECT_EQ(sdk.calls[0].method, c.method);
    EXPECT_EQ(sdk.calls[0].args, c.args) << describeJavaArgs(sdk.calls[0].args);
  }
  // exitGame asks for an interstitial first, with all its gates.
  sdk.clear();
  ad.insertTimeCount = 0;
  // The first call passes the gap and shows an interstitial before leaving. The second is refused
  // the interstitial, yet exitGame still goes out, so a closed gate never keeps the player from
  // leaving.
  ad.exitGame();
  EXPECT_EQ(sdk.methods(), (std::vector<std::string>{"showInsert", "exitGame"}));
  sdk.clear();
  ad.exitGame();  // inside the gap now
  EXPECT_EQ(sdk.methods(), std::vector<std::string>{"exitGame"});
}

TEST_F(AdGates, AdvertsOffGrantTheRewardAtOnceAndRefuseTheRest) {
  // The domestic market is needed here, because for EN the type 0 would be turned into 3.
  ADManager& ad = ready(gnhw::CN, 0);
  // The reward comes at once, and the reward toast is still asked for.
  int rewards = 0;
  ad.showVideo([&] { ++rewards; }, nullptr);
  EXPECT_EQ(rewards, 1);
  // The toast is the sole call: no "showVideo" reaches the SDK, since the reward is granted
  // without a video.
  ASSERT_EQ(sdk.methods(), std::vector<std::string>{"androidToast"});
  EXPECT_EQ(sdk.calls[0].args, std::vector<JavaArg>{std::string("成功获得奖励")});
  EXPECT_EQ(log.all(), (std::vector<std::string>{"==安卓激励广告==", "==onVideoComplete=="}));

  // The index form too, with its own line.
  Receiver r;
  sdk.clear();
  log.clear();
  ad.showVideo(r, 4);
  // The index handed to showVideo comes back in the callback, so a receiver can tell which reward
  // was meant.
  EXPECT_EQ(r.got, std::vector<std::string>{"complete 4"});
  EXPECT_EQ(log.all(), (std::vector<std::string>{"==安卓激励广告==", "==showVideo==", "==ggtype=0=",
                                                 "==onVideoComplete=="}));
  EXPECT_EQ(sdk.methods(), std::vector<std::string>{"androidToast"});

  // Every other advert is refused with its line and no call.
  struct Case {
    const char* what;
    std::function<void()> op;
    std::vector<std::string> lines;
  };
  // Expected lines are complete and in order. Some operations announce themselves before the type
  // check, so showBanner() leaves two lines while the form with an action leaves just the refusal.
  // The gap needs no reset here, as the type check already stops each request.
  const std::vector<Case> refused = {
      {"showBanner()", [&] { ad.showBanner(); }, {"==bnner广告=", "==ggtype=0="}},
      {"showBanner(adc)", [&] { ad.showBanner([] {}); }, {"==ggtype=0="}},
      {"showInsert", [&] { ad.showInsert(); }, {"安卓插屏广告", "==ggtype == 0=="}},
      {"showInsertIdIndex", [&] { ad.showInsertIdIndex(1); }, {"==ggtype == 0=="}},
      {"showInsertId", [&] { ad.showInsertId("x"); }, {"==ggtype == 0=="}},
      {"showInsertCloseSize", [&] { ad.showInsertCloseSize(50); }, {"==ggtype == 0=="}},
      {"showFullScreenVideo", [&] { ad.showFullScreenVideo(); }, {"==showFullScreenVideo==", "==ggtype == 0=="}},
      {"showNative", [&] { ad.showNative(1, 2, 3); }, {"==showNative==", "==ggtype == 0=="}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    sdk.clear();
    log.clear();
    c.op();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_EQ(log.all(), c.lines);
  }

  // Native requests are answered with null at once.
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form);
    sdk.clear();
    int answers = 0;
    // Starts with a text, so that a callback that never ran cannot pass for an answer of null.
    std::optional<std::string> got = "unset";
    auto rcb = [&](const std::optional<std::string>& s) {
      ++answers;
      got = s;
    };
    if (form == 0)
      ad.showNativeImage(rcb);
    else
      ad.showNativeImageId(rcb, "0", "a", "b", 1);
    // The callback must run before the request returns, and exactly once; no frame is run in
    // between.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, std::nullopt);
    EXPECT_TRUE(sdk.calls.empty());
  }
}

TEST_F(AdGates, DateGateSilencesOnlyShowInsertAndTheBannerWithoutArguments) {
  ADManager& ad = ready(gnhw::CN, 1);
  // The values lie on both sides of the limit: 2 is the last closed day tried and 3 the first open
  // one. A negative value means a date before the reference day.
  for (double day : {-4.0, 0.0, 1.0, 2.0, 3.0, 400.0}) {
    SCOPED_TRACE(day);
    ad.GetDay = day;
    // Opens the interstitial gap, so that the date alone decides what happens next.
    ad.insertTimeCount = 0;
    sdk.clear();
    log.clear();
    ad.showInsert();
    ad.showBanner();
    if (day < 3) {
      EXPECT_TRUE(sdk.calls.empty());
      // Even the announcing line is absent, so the date is checked before anything is logged, and
      // thus ahead of the type check, whose refusals do leave a line.
      EXPECT_TRUE(log.all().empty()) << "the gate is silent";
    } else {
      EXPECT_EQ(sdk.methods(), (std::vector<std::string>{"showInsert", "showBanner"}));
      EXPECT_EQ(log.all(), (std::vector<std::string>{"安卓插屏广告", "==showInsert==", "==bnner广告=",
                                                     "==showBanner=="}));
    }
    // The other forms never look at the date.
    sdk.clear();
    // Reset before each interstitial form, since the one that just went out has started the gap
    // they share.
    ad.insertTimeCount = 0;
    ad.showInsertId("a");
    ad.insertTimeCount = 0;
    ad.showInsertIdIndex(2);
    ad.insertTimeCount = 0;
    ad.showInsertCloseSize(3);
    ad.showBanner([] {});
    ad.showFullScreenVideo();
    EXPECT_EQ(sdk.methods(), (std::vector<std::string>{"showInsertId", "showInsertIdIndex", "showInsertSzie",
                                                       "showBanner", "FullScreenVideo"}));
  }
}

TEST_F(AdGates, DaysAreCountedFromTheTwentySeventhOfMarch2024) {
  using namespace std::chrono;
  // Worked by hand: from 1 January to 27 March 2024 there are 31 + 29 + 26 = 86 days, hence -86.
  // One year on gives 365, because the leap day of 2024 is already past, and four years give 4 *
  // 365 + 1 = 1461 with the leap day of 2028.
  const std::pair<year_month_day, double> cases[] = {
      {2024y / March / 27, 0},     {2024y / March / 29, 2},  {2024y / March / 30, 3},
      {2024y / March / 26, -1},    {2024y / January / 1, -86}, {2024y / December / 31, 279},
      {2025y / March / 27, 365},   {2028y / March / 27, 1461},
  };
  for (auto [day, expected] : cases) {
    SCOPED_TRACE(testing::Message() << int(day.year()) << "-" << unsigned(day.month()) << "-" << unsigned(day.day()));
    EXPECT_EQ(ADManager::daysSinceReference(day), expected);
  }
}

TEST_F(AdGates, GetADOpensTheGateOnTodaysDate) {
  ADManager& ad = make(gnhw::CN, 1);
  // The day count starts at 0, so the date gate stays closed until the SDK sends GetAD.
  EXPECT_EQ(ad.GetDay, 0);
  sdk.send("GetAD");  // as the SDK reaches it, by name
  te.frames(1);
  // The expected count is worked out from the same clock the manager reads, so the test holds on
  // whatever day it runs.
  const double expected = ADManager::daysSinceReference(ADManager::today());
  EXPECT_EQ(ad.GetDay, expected);
  EXPECT_GE(ad.GetDay, 3) << "this machine's clock is before 30 March 2024";
  EXPECT_TRUE(log.has("===" + std::to_string(int(expected))));
  // The first frame ran after GetAD, so its banner went out.
  EXPECT_EQ(sdk.count("showBanner"), 1);
}

TEST_F(AdGates, InterstitialsInsideTheGapAreRefusedWithTheSecondsLeft) {
  struct Case {
    int type;
    float gap;
  };
  for (Case c : {Case{1, 60}, Case{2, 20}}) {
    SCOPED_TRACE(c.type);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = c.type;
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    ADManager& ad = *ADManager::_instance;
    // The gap is set on the first frame; before it the limit is still 0 and would refuse nothing.
    engine.frames(1);
    // The lowest day that opens the date gate, without which showInsert would return silently.
    ad.GetDay = 3;
    fake.clear();
    log.clear();

    ad.showInsert();
    EXPECT_EQ(fake.count("showInsert"), 1);
    engine.run(0.5f);
    log.clear();
    ad.showInsert();
    EXPECT_EQ(fake.count("showInsert"), 1) << "refused inside the gap, not queued";
    const auto lines = log.all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "安卓插屏广告");
    const std::string prefix = "==插屏间隔未到==";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
    // The number after the prefix is the time left: 60 - 0.5 = 59.5 for type 1 and 19.5 for type
    // 2. The tolerance of 0.02 absorbs the frame steps.
    EXPECT_NEAR(std::strtod(lines[1].c_str() + prefix.size(), nullptr), c.gap - 0.5, 0.02) << lines[1];

    // All interstitial forms share the one gap.
    ad.showInsertId("x");
    ad.showInsertIdIndex(1);
    ad.showInsertCloseSize(2);
    EXPECT_EQ(fake.calls.size(), 1u);

    // Brings the total to 0.1 seconds before the end, which is 59.9 for type 1. The refused
    // requests in between must not restart the gap, or the one made after another 0.15 seconds, at
    // 60.05, would fail too.
    engine.run(c.gap - 0.5f - 0.1f);
    ad.showInsertId("x");
    EXPECT_EQ(fake.count("showInsertId"), 0) << "0.1 s of the gap are still left";
    engine.run(0.15f);
    ad.showInsertId("x");
    EXPECT_EQ(fake.count("showInsertId"), 1) << "the gap is over";
    ad.showInsert();
    EXPECT_EQ(fake.count("showInsert"), 1) << "and restarted by the request that passed";
  }
}

}  // namespace
}  // namespace cb
