// The desktop channel simulator: what it answers, the overlays it keeps, the
// callbacks it sends, and a headless run through the double-reward path.

#include <array>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "AdTestSupport.h"
#include "store/StoreTestSupport.h"

namespace cb {
namespace {

using gnhw = ADManager::gnhw;
using Kind = SimulatedOverlay::Kind;

// Stands in for the reward box's double-reward button: the video's completion pays the reward twice over.
struct DoubleRewardButton : Component {
  // Stays 0 until a video's completion callback pays out.
  int coins = 0;
  int amount = 100;
  void Double() {
    // With the scene's amount of 150, one completed video adds 2 * 150 = 300 coins. The callback
    // may run frames after this call, so whileAlive ties it to this component.
    ADManager::_instance->showVideo(ADManager::whileAlive(*this, [this] { coins += 2 * amount; }), nullptr);
  }
};
CB_COMPONENT(DoubleRewardButton, t) {
  t.field("amount", &DoubleRewardButton::amount);
  t.method("Double", &DoubleRewardButton::Double);
}

/// The start-up scene's ad manager with the simulator settings first, plus the stand-in button.
std::string simulatedScene(const std::string& settings, gnhw m = gnhw::CN) {
  // adManagerScene puts the extra components ahead of ADManager on the same object, so the
  // settings wake before the manager queries the simulator. The settings text is a list of JSON
  // fields without a leading comma. The inserted object goes right after the opening bracket of
  // the object list; its position is the length of that opening text, so the two must stay
  // identical.
  return test::adManagerScene(test::market(m), "ADManager",
                              R"({"type": "ChannelSimulatorSettings")" + (settings.empty() ? "" : ", " + settings) +
                                  "},")
             .insert(std::string(R"({"objects": [)").size(),
                     R"({"name": "Reward box", "components": [{"type": "DoubleRewardButton", "amount": 150}]},)");
}

class Simulator : public ::testing::Test {
 protected:
  test::LogLines log;
  test::TestEngine te;  // headless: the bridge makes the simulator on first use

  DesktopChannelSimulator& sim() {
    // Asking the bridge for its SDK creates the simulator if nothing has done so yet. The pointer
    // form of the cast gives null for another SDK, which becomes a readable failure here.
    auto* s = dynamic_cast<DesktopChannelSimulator*>(&te.engine.system<ChannelBridge>().sdk());
    if (!s) throw std::runtime_error("the simulator is not installed");
    return *s;
  }
  DoubleRewardButton& button() { return *te.scene().find("Reward box")->get<DoubleRewardButton>(); }
  // Texts of the toasts on screen at this moment, in overlay order. Comparing the whole list also
  // catches a leftover or doubled toast.
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& o : sim().overlays())
      if (o.kind == Kind::Toast) out.push_back(o.text);
    return out;
  }
};

TEST_F(Simulator, DoubleRewardButtonPaysTwiceInAHeadlessRun) {
  te.load(simulatedScene(R"("ggtype": 1)"));
  te.frames(2);
  ADManager& ad = *ADManager::_instance;
  EXPECT_EQ(ad.ggtype, 1);
  EXPECT_GE(ad.GetDay, 3) << "the simulator's start-up GetAD opens the date gate";
  EXPECT_NE(sim().find(Kind::Banner), nullptr) << "the first frame's banner is up";

  te.scene().find("Reward box")->callMethod("Double");  // as the button's binding calls it
  te.frames(1);
  EXPECT_EQ(button().coins, 300);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"成功获得奖励"});
  EXPECT_EQ(sim().find(Kind::RewardedVideo), nullptr) << "headless videos complete at once";
  te.run(3.f);
  EXPECT_TRUE(toastTexts().empty()) << "toasts go after a few seconds";
}

TEST_F(Simulator, PlayedVideoPaysOnlyWhenWatchedToTheEnd) {
  // Headless videos otherwise complete at once, so headlessPlaysVideos is needed to get one that
  // lasts its 3 seconds and can be closed midway. The EN market selects the English toasts.
  te.load(simulatedScene(R"("ggtype": 2, "headlessPlaysVideos": true, "videoSeconds": 3)", gnhw::EN));
  te.frames(2);
  // Closed early: no reward, the closed-early toast.
  button().Double();
  te.frames(1);
  const SimulatedOverlay* video = sim().find(Kind::RewardedVideo);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Watch the full video for a reward"});
  te.run(1.5f);
  ASSERT_TRUE(video->progressBar && video->closeButton);
  // 1.5 of 3 seconds is a progress of 0.5; the tolerance of 0.02 allows 0.06 s of frame rounding.
  EXPECT_NEAR(video->progress, 0.5f, 0.02f);
  EXPECT_TRUE(sim().tap(video->closeButton->center()));
  te.frames(1);
  EXPECT_EQ(button().coins, 0);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"No reward for not watching full video"});
  // Watched to the end: paid.
  button().Double();
  // Just past the 3 s video, yet soon enough after its end that the reward toast is still on
  // screen.
  te.run(3.1f);
  EXPECT_EQ(sim().find(Kind::RewardedVideo), nullptr);
  EXPECT_EQ(button().coins, 300);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Reward for success"});
}

TEST_F(Simulator, NoFillReportsAFailedVideo) {
  // With no fill the failure travels back through the manager: no coins, the Chinese toast of the
  // default CN market, and the manager's log line.
  te.load(simulatedScene(R"("videoFill": false)"));
  te.frames(2);
  button().Double();
  te.frames(1);
  EXPECT_EQ(button().coins, 0);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"暂时无广告"});
  EXPECT_TRUE(log.has("==onVideoFailed=="));
}

TEST_F(Simulator, AnswersTheActivityQueriesFromItsSettings) {
  te.load(simulatedScene(R"("ggtype": 0, "languageType": 2)"));
  // No frame has run yet: the manager takes ggtype while the scene loads, so the settings have to
  // be awake by then.
  EXPECT_EQ(ADManager::_instance->ggtype, 0);
  EXPECT_EQ(te.engine.system<ChannelBridge>().callActivityInt("getLanguageType"), 2);
  // An unknown activity query throws to its caller, while an unknown static call is logged and
  // dropped.
  EXPECT_THROW(te.engine.system<ChannelBridge>().callActivityInt("getRegion"), ChannelSdkError);
  EXPECT_TRUE(log.atLeast(spdlog::level::warn).empty()) << "the settings woke before the manager";
}

TEST_F(Simulator, AdvertsAreOverlaysThePlayerCloses) {
  te.load(simulatedScene(""));
  te.frames(2);
  ADManager& ad = *ADManager::_instance;
  int bannerClosed = 0;
  // The first frame has already put up a banner that knows nothing of this test's counter, so it
  // is taken down before the counted one is shown.
  ad.hideBanner();
  ad.showBanner([&] { ++bannerClosed; });
  ad.showInsert();
  const SimulatedOverlay* banner = sim().find(Kind::Banner);
  const SimulatedOverlay* inter = sim().find(Kind::Interstitial);
  ASSERT_TRUE(banner && inter);
  EXPECT_NE(inter->label.find("SIMULATED AD"), std::string::npos);
  EXPECT_FLOAT_EQ(banner->rect.y, 0.f) << "banners sit on the bottom edge";
  // The interstitial is on top: a tap on the body is a click, on its close button it closes.
  EXPECT_TRUE(sim().tap(inter->rect.center()));
  EXPECT_NE(sim().find(Kind::Interstitial), nullptr);
  EXPECT_TRUE(sim().close(inter->id));
  EXPECT_EQ(sim().find(Kind::Interstitial), nullptr);
  EXPECT_TRUE(sim().close(banner->id));
  // Callbacks are checked a frame after the action, which gives the bridge time to deliver them.
  te.frames(1);
  EXPECT_EQ(bannerClosed, 1) << "closing the banner reports onBannerClose";
  // Both adverts are gone by now, so the tap hits nothing, and an id that belongs to no overlay is
  // refused.
  EXPECT_FALSE(sim().tap({1, 1}));
  EXPECT_FALSE(sim().close(999));

  // The game centre reports success when entered.
  int entered = 0;
  ad.enterQuarnGameCenter([&] { ++entered; });
  ASSERT_NE(sim().find(Kind::GameCentre), nullptr);
  EXPECT_TRUE(sim().click(sim().find(Kind::GameCentre)->id));
  te.frames(1);
  EXPECT_EQ(entered, 1);

  // Native images get the configured content, with the simulator's picture server filled in, and a
  // frame that marks the advert's rectangle (top-left origin in, bottom-left on screen).
  std::optional<std::string> content;
  // The rectangle reads x;y;width;height from the top-left corner. Its lower edge is 20 + 200 =
  // 220 pixels down, so with a bottom-left origin y is the screen height less 220, or 500 on a
  // 720-pixel screen.
  ad.showNativeImageId([&](const std::optional<std::string>& s) { content = s; }, "0", "100;20;300;200", std::nullopt, 1);
  te.frames(1);
  ASSERT_TRUE(content);
  // rfind from position 0 is a starts-with test. The expected text stops before the port, which is
  // left open.
  EXPECT_EQ(content->rfind("clickBnText,Install;logo,http://127.0.0.1:", 0), 0u) << *content;
  EXPECT_NE(content->find("/native_main.webp.short.webp;"), std::string::npos) << *content;
  const SimulatedOverlay* frame = sim().find(Kind::NativeFrame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->rect.x, 100.f);
  EXPECT_EQ(frame->rect.y, float(te.engine.screenHeight()) - 220.f);
  EXPECT_FALSE(frame->closeButton);
  ad.nativeImageBtnClicked();
  EXPECT_EQ(sim().find(Kind::NativeFrame), nullptr) << "a tap on the advert takes the frame away";
}

TEST_F(Simulator, InterstitialsAreCappedLikeANetworkCapsThem) {
  te.load(simulatedScene(""));
  te.frames(2);
  ChannelBridge& bridge = te.engine.system<ChannelBridge>();
  const float cap = sim().settings().interstitialCapSeconds;
  // The requests go straight to the bridge, so the ad manager's own gap between interstitials
  // cannot be mistaken for the simulator's cap.
  bridge.callStatic(kChannelBridgeClass, "showInsert", {});
  ASSERT_NE(sim().find(Kind::Interstitial), nullptr);
  sim().close(sim().find(Kind::Interstitial)->id);
  te.run(cap * 0.5f);
  bridge.callStatic(kChannelBridgeClass, "showInsert", {});
  EXPECT_EQ(sim().find(Kind::Interstitial), nullptr) << "within the cap: no fill";
  // The two waits add up to the cap plus 0.1 s since the first advert. The refused request must
  // not restart the cap: this one comes just half a cap and 0.1 s after it and would be refused as
  // well.
  te.run(cap * 0.5f + 0.1f);
  bridge.callStatic(kChannelBridgeClass, "showInsertIdIndex", {0});
  EXPECT_NE(sim().find(Kind::Interstitial), nullptr) << "after the cap";
}

TEST_F(Simulator, TheBannerTakesTheRoomTheScreenLeavesForIt) {
  te.load(simulatedScene(""));
  te.frames(2);
  ChannelBridge& bridge = te.engine.system<ChannelBridge>();
  bridge.callStatic(kChannelBridgeClass, "showBanner", {});
  ASSERT_NE(sim().find(Kind::Banner), nullptr);
  EXPECT_FLOAT_EQ(sim().find(Kind::Banner)->rect.y, 0.f) << "no room named: the bottom centre";

  // A screen that names its room: a 468 × 60 slot at the top centre of the 1280 × 720 screen.
  SceneObject* canvas = te.scene().createObject("Canvas");
  canvas->add<Canvas>();
  SceneObject* slot = te.scene().createObject(ChannelBridge::kBannerSlot, canvas);
  auto* rt = slot->add<UiRect>();
  rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.5f, 1.f);
  rt->offset = {0.f, -20.f};
  rt->sizeOffset = {468.f, 60.f};
  // The banner is already up; one frame moves it into the new slot without a second showBanner.
  te.frames(1);
  const SimulatedOverlay* banner = sim().find(Kind::Banner);
  ASSERT_NE(banner, nullptr);
  // x is 1280 / 2 - 468 / 2 = 406. The slot's top edge lies 20 below the screen's, 700 from the
  // bottom, so y is 700 - 60 = 640.
  EXPECT_FLOAT_EQ(banner->rect.x, 406.f);
  EXPECT_FLOAT_EQ(banner->rect.y, 640.f);
  EXPECT_FLOAT_EQ(banner->rect.width, 468.f);
  EXPECT_FLOAT_EQ(banner->rect.height, 60.f);
  ASSERT_TRUE(banner->closeButton);
  EXPECT_LE(banner->closeButton->y + banner->closeButton->height, 700.f) << "its close button inside it";
}

TEST_F(Simulator, WrongClassOrArgumentsAreLoggedAndDropped) {
  te.load(simulatedScene(""));
  te.frames(2);
  ChannelBridge& bridge = te.engine.system<ChannelBridge>();
  // Drops the start-up lines, so the errors counted below come from the three calls that follow.
  log.clear();
  bridge.callStatic("com.other.Sdk", "showBanner", {});
  bridge.callStatic(kChannelBridgeClass, "showInsertIdIndex", {std::string("1")});
  bridge.callStatic(kChannelBridgeClass, "showRewardedInterstitial", {});
  const auto errors = log.atLeast(spdlog::level::err);
  // Must be an ASSERT, because the lines below index three entries. They follow the order of the
  // calls: unknown class, a string where an Integer is expected, unknown method.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("class com.other.Sdk not found"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("it takes (Integer)"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("no static method showRewardedInterstitial"), std::string::npos) << errors[2];
}

TEST_F(Simulator, ExitGameCallsBackThenQuits) {
  te.load(simulatedScene(""));
  te.frames(2);
  int exitSeen = 0;
  ADManager::_instance->reigstExitCb([&] { ++exitSeen; });
  ADManager::_instance->exitGame();
  te.engine.runHeadless(10);
  EXPECT_TRUE(te.engine.quitRequested());
  EXPECT_EQ(exitSeen, 1) << "orvaneExitGame reached the manager before the end";
}

// The start-up scene as shipped, through the game binary.
TEST(StartupScene, HeadlessRunWakesTheAdManagerOnTheSimulator) {
  const test::ScratchDir scratch;
  // A profile of its own keeps the run independent of any progress already saved on the machine.
  const auto profile = scratch / "profile.sqlite3";
  // 2>&1 folds the error stream into the pipe, so log lines are found whichever stream carries
  // them.
  const std::string cmd = std::string(CB_GAME_BINARY) + " --headless --frames 3 --log-level debug --profile " +
                          profile.string() + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
  // The pipe has been read to its end before this, so the child cannot be stuck on a full pipe
  // while pclose waits for it.
  const int status = pclose(p);
  // A process ended by a signal has no exit code; it becomes -1 here and fails the comparison with
  // 0.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
  for (const char* line : {"===awake==", "==ggtype==3", "===Start==", "==showBanner=="})
    EXPECT_NE(out.find(line), std::string::npos) << line << " missing from:\n" << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

}  // namespace
}  // namespace cb
