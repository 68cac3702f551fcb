// The ad manager's timers: the banner and interstitial timers and the ad
// timer list, all on real time.

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "AdTestSupport.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

// Drives the ad manager's timers frame by frame and checks what reached the recording SDK or a
// scene component. Pinger counts its calls in itself and also reports them through gRuns, which
// points at the running fixture's vector, so a test can still see whether a call was made after
// the component is destroyed. Tests set the time scale to 0 to separate real time from game time,
// or put counters just short of their limits to make a chosen frame fire.
std::vector<std::string>* gRuns = nullptr;

// Stands in for a caller of setTimeOut with a method called by name.
struct Pinger : Component {
  int runs = 0;
  void iv() {
    ++runs;
    if (gRuns) gRuns->push_back("iv");
  }
};
// Registering the method under "iv" is what lets setTimeOut resolve that name; a name left out
// here is refused.
CB_COMPONENT(Pinger, t) { t.method("iv", &Pinger::iv); }

class AdTimers : public AdFixture {
 protected:
  void SetUp() override { gRuns = &runs; }
  // Cleared because the vector dies with the fixture, and a later Pinger call must not write
  // through a stale pointer.
  void TearDown() override { gRuns = nullptr; }
  std::vector<std::string> runs;
};

TEST_F(AdTimers, BannerAndInterstitialTimersRunOnRealTimeWhileThePauseHoldsGameTime) {
  struct Case {
    gnhw market;
    bool hasInsertSeconds;
    int timedInterstitials;  // in 61 s
  };
  for (Case c : {Case{gnhw::EN, true, 1}, Case{gnhw::EN, false, 0}, Case{gnhw::CN, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "market " << int(c.market) << " hasInsert_Seconds " << c.hasInsertSeconds);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = 2;
    engine.load(test::adManagerScene(test::market(c.market) + R"(, "hasInsert_Seconds": )" +
                                     (c.hasInsertSeconds ? "true" : "false")));
    ADManager& ad = *ADManager::_instance;
    // Set before the first frame, because the banner expected from that frame needs the date gate
    // open.
    ad.GetDay = 4;
    engine.frames(1);
    EXPECT_EQ(fake.count("showBanner"), 1);
    Time::setTimeScale(0);
    engine.run(61.f);
    EXPECT_LT(engine.engine.clock().time, 0.1) << "game time stood still";
    // One banner from the first frame plus those at 15, 30, 45 and 60 s make five.
    EXPECT_EQ(fake.count("showBanner"), 1 + 4) << "every 15 s of real time";
    EXPECT_EQ(fake.count("showInsert"), c.timedInterstitials);
  }
}

TEST_F(AdTimers, InterstitialGapCountsDownWhilePaused) {
  ADManager& ad = ready(gnhw::CN, 2);
  ad.showInsert();
  Time::setTimeScale(0);
  te.run(10.f);
  EXPECT_NEAR(ad.insertTimeCount, 10.f, 0.05f);
  // 10 s plus 10.1 s takes the gap just past its end, so the second request gets through.
  te.run(10.1f);
  ad.showInsert();
  EXPECT_EQ(sdk.count("showInsert"), 2);
}

TEST_F(AdTimers, TimerListKeepsOnePendingEntryPerCallback) {
  ADManager& ad = ready(gnhw::CN, 1);
  Pinger* p = te.scene().createObject("Native")->add<Pinger>();
  Pinger* other = te.scene().createObject("Other")->add<Pinger>();
  ad.setTimeOut(*p, "iv", 0.1f);
  ad.setTimeOut(*p, "iv", 0.01f);  // dropped: the first keeps its time
  ad.setTimeOut(*other, "iv", 0.01f);
  EXPECT_EQ(ad.pendingTimers(), 2u);
  Time::setTimeScale(0);  // real time
  te.frames(1);
  // Had the second request replaced the first, its 0.01 s would have run out in this frame and the
  // count would be 1.
  EXPECT_EQ(p->runs, 0);
  EXPECT_EQ(other->runs, 1);
  te.run(0.1f);
  EXPECT_EQ(p->runs, 1);
  EXPECT_EQ(ad.pendingTimers(), 0u);
  // Once it has run, the same callback can be asked for again.
  ad.setTimeOut(*p, "iv", 0.01f);
  te.frames(1);
  EXPECT_EQ(p->runs, 2);
}

TEST_F(AdTimers, TimerRunsAfterTheBannerAndInterstitialTimersOfItsFrame) {
  ADManager& ad = ready(gnhw::EN, 1);
  // Both counters sit 1 ms below their limits, so the next frame takes both over.
  ad.bjgcount = ad.bannertimejg - 0.001f;
  ad.insertcount = ad.inserttime - 0.001f;
  std::vector<std::string> seen;
  // The action copies the SDK's call list at the moment it runs, so it sees only the calls made
  // before it in that frame.
  ad.setTimeOut(ad, "probe", [&] { seen = sdk.methods(); }, 0.01f);
  te.frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"showBanner", "showInsert"}));
}

TEST_F(AdTimers, ActionsAddedDuringThePassWaitForTheNextFrame) {
  ADManager& ad = ready(gnhw::CN, 1);
  Pinger* p = te.scene().createObject("Native")->add<Pinger>();
  ad.setTimeOut(ad, "first", [&] {
    runs.push_back("first");
    // Due at once, yet it must wait: the list is being walked when this entry is added.
    ad.setTimeOut(*p, "iv", 0.f);
  }, 0.f);
  ad.setTimeOut(ad, "later", [&] { runs.push_back("later"); }, 1.f);
  te.frames(1);
  EXPECT_EQ(runs, std::vector<std::string>{"first"});
  te.frames(1);
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "iv"}));
}

TEST_F(AdTimers, ActionMayScheduleItselfAgain) {
  ADManager& ad = ready(gnhw::CN, 1);
  int ticks = 0;
  std::function<void()> tick = [&] {
    // The entry being run must no longer count as pending here, or this request would be dropped
    // as a duplicate.
    if (++ticks < 3) ad.setTimeOut(ad, "tick", tick, 0.f);
  };
  ad.setTimeOut(ad, "tick", tick, 0.f);
  te.frames(5);
  EXPECT_EQ(ticks, 3);
}

TEST_F(AdTimers, TimerOfADestroyedOwnerNeverRuns) {
  ADManager& ad = ready(gnhw::CN, 1);
  SceneObject* o = te.scene().createObject("Native");
  ad.setTimeOut(*o->add<Pinger>(), "iv", 0.05f);
  // Destroyed before its 0.05 s are up; the run below goes well past that time.
  te.scene().destroy(o);
  te.run(0.2f);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(ad.pendingTimers(), 0u);
}

TEST_F(AdTimers, UnregisteredMethodIsAnErrorNamingIt) {
  ADManager& ad = ready(gnhw::CN, 1);
  Pinger* p = te.scene().createObject("Native")->add<Pinger>();
  // The name is looked up when the timer is requested, so the error comes at once and nothing is
  // queued.
  ad.setTimeOut(*p, "flushAd", 0.01f);
  EXPECT_EQ(ad.pendingTimers(), 0u);
  const auto errors = log.atLeast(spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'flushAd'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("/Native"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace cb
