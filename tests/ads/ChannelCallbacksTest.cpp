// The SDK's callbacks: delivered by name to the object named "ADManager" on
// the main loop, what each one runs, its toast, and what happens when the
// object is missing.

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "AdTestSupport.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

// Requests go out through the manager, and the fake SDK's send() plays the Java side's answer,
// which is queued until the next frame delivers it to the manager's object. The tests then compare
// three results: the actions or receiver that ran, the toasts sent back through the SDK, and the
// log lines. The fixture's ready() empties the recorded calls and the log, which is why exact
// lists can be expected afterwards. Actions stay stored after they run, so the order of requests
// and callbacks decides which one answers.
class ChannelCallbacks : public AdFixture {};

// Writes down each callback with its index as text, so that one comparison checks the callback,
// its index and the number of calls.
struct Receiver : ADCallback {
  std::vector<std::string> got;
  void onVideoComplete(int i) override { got.push_back("complete " + std::to_string(i)); }
  void onVideoFailed(int i) override { got.push_back("failed " + std::to_string(i)); }
  void onVideoClose(int i) override { got.push_back("close " + std::to_string(i)); }
  void onVideoShow(int i) override { got.push_back("show " + std::to_string(i)); }
};

std::vector<std::string> toasts(const RecordingChannelSdk& sdk) {
  std::vector<std::string> out;
  // Keeps the order of the calls. A toast without arguments, or whose first one is not a string,
  // throws here and fails the test.
  for (const auto& c : sdk.calls)
    if (c.method == "androidToast") out.push_back(std::get<std::string>(c.args.at(0)));
  return out;
}

TEST_F(ChannelCallbacks, CallbacksArriveOnTheNextFrameByName) {
  ADManager& ad = ready(gnhw::CN, 1);
  int rewards = 0;
  ad.showVideo([&] { ++rewards; }, nullptr);
  EXPECT_EQ(sdk.methods(), std::vector<std::string>{"showVideo"});
  EXPECT_EQ(log.all(), (std::vector<std::string>{"==安卓激励广告==", "==showVideo=="}));
  sdk.send("onVideoShow");
  sdk.send("onVideoComplete");
  EXPECT_EQ(rewards, 0) << "nothing runs outside the main loop's delivery";
  te.frames(1);
  EXPECT_EQ(rewards, 1);
  // One toast per callback, in the order they were sent: show first, then complete.
  EXPECT_EQ(toasts(sdk), (std::vector<std::string>{"观看完整视频可获得奖励", "成功获得奖励"}));
}

TEST_F(ChannelCallbacks, EachVideoOutcomeRunsItsActionsAndShowsItsToastInTheMarketsLanguage) {
  struct Case {
    const char* callback;
    bool reward, failure;
    std::string receiverGot;
    const char* domestic;
    const char* english;
  };
  const Case cases[] = {
      {"onVideoComplete", true, false, "complete 7", "成功获得奖励", "Reward for success"},
      {"onVideoFailed", false, true, "failed 7", "暂时无广告", "No advertising for the time being"},
      {"onVideoClose", false, true, "close 7", "未观看完整视频无法获得奖励", "No reward for not watching full video"},
      {"onVideoShow", false, false, "show 7", "观看完整视频可获得奖励", "Watch the full video for a reward"},
  };
  // Four callbacks in two markets give eight runs, each on a new engine so that no stored action
  // carries over.
  for (const Case& c : cases)
    for (gnhw m : {gnhw::CN, gnhw::EN}) {
      SCOPED_TRACE(testing::Message() << c.callback << " market " << int(m));
      test::TestEngine engine;
      auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
      engine.load(test::adManagerScene(test::market(m)));
      ADManager& ad = *ADManager::_instance;
      engine.frames(1);
      // The action form: reward and failure actions.
      int reward = 0, failure = 0;
      ad.showVideo([&] { ++reward; }, [&] { ++failure; });
      // Removes the showVideo call and its log lines, leaving only what the callback itself
      // causes.
      fake.clear();
      log.clear();
      fake.send(c.callback);
      engine.frames(1);
      EXPECT_EQ(reward, c.reward ? 1 : 0);
      EXPECT_EQ(failure, c.failure ? 1 : 0);
      EXPECT_EQ(toasts(fake), std::vector<std::string>{m == gnhw::CN ? c.domestic : c.english});
      EXPECT_TRUE(log.has(std::string("==") + c.callback + "==")) << "its debug line";
      // The index form: the receiver hears about it with its index; the failure action stays stored.
      Receiver r;
      ad.showVideo(r, 7);
      // Only the count is reset, not the stored action. A failed or closed video therefore raises
      // it to 1 again, although this request gave no failure action.
      failure = 0;
      fake.send(c.callback);
      engine.frames(1);
      EXPECT_EQ(r.got, std::vector<std::string>{c.receiverGot});
      EXPECT_EQ(failure, c.failure ? 1 : 0) << "falsecb is left as it was by the index form";
    }
}

TEST_F(ChannelCallbacks, RepeatedCallbackRunsTheStoredRewardAgainUntilTheNextRequest) {
  ADManager& ad = ready(gnhw::CN, 1);
  int first = 0, second = 0;
  ad.showVideo([&] { ++first; }, nullptr);
  sdk.send("onVideoComplete");
  // Both are queued before the frame and both are delivered in it, so the one stored reward runs
  // twice.
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(toasts(sdk).size(), 2u);
  ad.showVideo([&] { ++second; }, nullptr);
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

TEST_F(ChannelCallbacks, RewardActionMayStartTheNextRequest) {
  ADManager& ad = ready(gnhw::CN, 1);
  std::vector<int> paid;
  ad.showVideo([&] {
    paid.push_back(1);
    // This overwrites the stored reward while that same lambda is running, so the running one has
    // to stay alive until it returns.
    ad.showVideo([&] { paid.push_back(2); }, nullptr);  // replaces the action that is running
  }, nullptr);
  sdk.send("onVideoComplete");
  te.frames(1);
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_EQ(paid, (std::vector<int>{1, 2}));
}

TEST_F(ChannelCallbacks, CallbackWithoutAnADManagerObjectIsDropped) {
  ADManager& ad = ready(gnhw::CN, 1);
  int rewards = 0;
  ad.showVideo([&] { ++rewards; }, nullptr);
  // Done after the request, so the reward is stored and only the delivery by name can fail.
  ad.object().setActive(false);  // no active object named "ADManager" now
  sdk.clear();
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(sdk.calls.empty()) << "no toast either";
  const auto warnings = log.atLeast(spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("onVideoComplete"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("\"ADManager\""), std::string::npos) << warnings[0];
}

TEST_F(ChannelCallbacks, CompletionGrantsNothingWhenNoObjectIsNamedADManager) {
  // The manager on an object of another name, adverts off: the at-once completion finds no "ADManager".
  sdk.answers["getGGtype"] = 0;
  // With adverts off the completion does not wait for the SDK, but it is still delivered by object
  // name, and this object is called "Ads".
  te.load(test::adManagerScene(test::market(gnhw::CN), "Ads"));
  ADManager& ad = *ADManager::_instance;
  te.frames(1);
  sdk.clear();
  log.clear();
  int rewards = 0;
  ad.showVideo([&] { ++rewards; }, nullptr);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(sdk.calls.empty()) << "no reward toast";
  // "==showVideo==" is absent, unlike in the run with adverts on: the request never got as far as
  // the SDK.
  EXPECT_EQ(log.all(), (std::vector<std::string>{"==安卓激励广告==", "ADManager"}));
}

TEST_F(ChannelCallbacks, StoredActionsOfTheOtherCallbacksRunWhenPresent) {
  ADManager& ad = ready(gnhw::CN, 1);
  // Nothing stored: nothing happens beyond the exit line.
  for (const char* cb : {"onBannerClose", "enterQuarnGameCenterSucccess", "orvaneExitGame"}) sdk.send(cb);
  // A native-image answer with no action stored is ignored without a log line or a warning.
  sdk.send("onRetrurnBtnStr", "clickBnText,Play");
  te.frames(1);
  EXPECT_TRUE(sdk.calls.empty());
  EXPECT_EQ(log.all(), std::vector<std::string>{"==orvaneExitGame=="});
  EXPECT_TRUE(log.atLeast(spdlog::level::warn).empty());

  std::vector<std::string> ran;
  ad.showBanner([&] { ran.push_back("banner closed"); });
  ad.enterQuarnGameCenter([&] { ran.push_back("game centre"); });
  ad.reigstExitCb([&] { ran.push_back("exit"); });
  // The "null" fallback makes a missing string distinguishable from an empty one in the result.
  ad.showNativeImage([&](const std::optional<std::string>& s) { ran.push_back("native " + s.value_or("null")); });
  sdk.send("onBannerClose");
  sdk.send("enterQuarnGameCenterSucccess");
  sdk.send("orvaneExitGame");
  sdk.send("onRetrurnBtnStr", "clickBnText,Play;img,http://example.com/a.png");
  // Sent without an argument, it reaches the action as an empty string, so the last entry is
  // "native " and not "native null".
  sdk.send("onRetrurnBtnStr");  // Java null
  te.frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"banner closed", "game centre", "exit",
                                           "native clickBnText,Play;img,http://example.com/a.png", "native "}));
}

TEST_F(ChannelCallbacks, DestroyedReceiversAreNotCalled) {
  ADManager& ad = ready(gnhw::CN, 1);
  {
    Receiver r;
    // The receiver goes out of scope at the closing brace while the request is still the current
    // one.
    ad.showVideo(r, 1);
  }
  sdk.send("onVideoComplete");
  sdk.send("onVideoFailed");
  te.frames(1);  // would reach freed memory; the sanitizer build catches that
  // The toasts do not depend on the receiver, so both callbacks still show theirs.
  EXPECT_EQ(toasts(sdk).size(), 2u);

  // A reward action made with whileAlive is skipped once its component is gone.
  SceneObject* box = te.scene().createObject("Reward box");
  int paid = 0;
  // The wrapper ties the action to the box, which is destroyed before the completion is sent.
  ad.showVideo(ADManager::whileAlive(*box, [&] { ++paid; }), nullptr);
  te.scene().destroy(box);
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_EQ(paid, 0);
}

TEST_F(ChannelCallbacks, UnknownCallbackNameIsDroppedWithAWarning) {
  ready(gnhw::CN, 1);
  sdk.send("onInterstitialShown");
  te.frames(1);
  const auto warnings = log.atLeast(spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("onInterstitialShown"), std::string::npos) << warnings[0];
  // The object was found and only the method was missing, so the warning gives the object's path.
  EXPECT_NE(warnings[0].find("/ADManager"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace cb
