// Start-up and main menu as shipped: the start-up loading bar, the coin display, the daily-reward
// panel on every entry, the first-time flag of the battle button, the screens that are not built
// yet, the music object and the overlay that hides itself.

#include <set>

#include <gtest/gtest.h>

#include "frontend/LoadingEnable.h"
#include "frontend/MainMenu.h"
#include "frontend/Splash.h"
#include "frontend/MenuTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneManager.h"

namespace cb {
namespace {

using test::MenuScenes;

// ---- Start-up ------------------------------------------------------------------------------------

struct SplashRun {
  std::vector<int> labels;  // the label each frame while the panel shows, in percent
  // Seconds from the start of the watch; -1 means the panel has not been seen.
  double panelShownAt = -1;
  bool loadBeforeTarget = false;
  float target = 0;
  // The bar as a fraction on the first frame with a load operation; -1 until then, which also
  // keeps a later frame from overwriting it.
  float barAtLoad = -1;
  bool reachedMenu = false;
};

// Advances one frame at a time and samples the labels and the load until the start-up scene is
// left or 300 frames have passed. It records what it saw and leaves most of the judging to the
// caller, so that both start-up tests can share it.
SplashRun watchSplash(MenuScenes& m) {
  SplashRun run;
  const double start = m.now();
  for (int frame = 0; frame < 300 && m.activeScene() == test::kStartupScene; ++frame) {
    m.frames(1);
    // The frame just run may have switched scenes, and then there is no Splash left to look at.
    if (m.activeScene() != test::kStartupScene) break;
    const Splash& splash = *m.scene().findComponent<Splash>();
    if (m.shown("/Canvas/Loading")) {
      if (run.panelShownAt < 0) run.panelShownAt = m.now() - start;
      const std::string label = m.text("/Canvas/Loading/Percent");
      EXPECT_EQ(label.back(), '%') << label;
      run.labels.push_back(std::stoi(label.substr(0, label.size() - 1)));
    }
    if (splash.loadOperation() && run.barAtLoad < 0) {
      // The label of the step that started the load.
      run.target = splash.loadTarget();
      // Needs at least one recorded label, so the panel must have been shown before the load
      // starts.
      run.barAtLoad = float(run.labels.back()) / 100.f;
    }
  }
  // Allows one more second for a load that was still under way when the loop ended.
  run.reachedMenu = m.runUntilScene(test::kMainMenuScene, 1.f);
  return run;
}

// Returns void because the fatal ASSERT needs it; on an empty list it leaves this helper before
// front() is called. Repeated labels are fine, since a frame can pass without a new percent.
void expectWholePercentFromZero(const std::vector<int>& labels) {
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), 0) << "the first label is 0%";
  for (std::size_t i = 1; i < labels.size(); ++i)
    EXPECT_TRUE(labels[i] == labels[i - 1] || labels[i] == labels[i - 1] + 1)
        << labels[i] << "% after " << labels[i - 1] << "%";
}

TEST(StartUp, BarRunsToARandomPointBeforeTheMenuLoads) {
  std::set<float> targets;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MenuScenes m(seed);
    m.enter(test::kStartupScene);
    // Copied now, because the Splash is gone once the menu has loaded.
    const float waitTime = m.scene().findComponent<Splash>()->waitTime;
    const SplashRun run = watchSplash(m);
    EXPECT_GE(run.panelShownAt, waitTime) << "the bar waits for waitTime";
    EXPECT_LT(run.panelShownAt, waitTime + 0.1);
    expectWholePercentFromZero(run.labels);
    EXPECT_GE(run.target, 0.19f);
    EXPECT_LE(run.target, 0.31f);
    EXPECT_GE(run.barAtLoad, run.target) << "never at once";
    // With the check above, the load must start at the first whole percent that reaches the
    // target: 0.205 means 21 %.
    EXPECT_LT(run.barAtLoad - 0.01f, run.target) << "as soon as the bar passes the point";
    EXPECT_TRUE(run.reachedMenu);
    targets.insert(run.target);
  }
  EXPECT_GT(targets.size(), 1u) << "the point is drawn at random";
}

// A wait of zero must not fall back to some default delay. The panel is still hidden after the
// first frame and must be up two frames later.
TEST(StartUp, WithNoWaitTheBarStartsAfterOnePhysicsStep) {
  MenuScenes m;
  // A minimal start-up scene with the object paths that watchSplash reads. It is loaded under the
  // start-up scene's index, since that function stops as soon as another scene is active.
  m.load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Loading", "active": false, "children": [
        {"name": "Loading bar", "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0}]},
        {"name": "Percent", "components": [{"type": "Text"}]}]}]},
    {"name": "Splash", "components": [{"type": "Splash", "waitTime": 0, "sliderBar": "@/Canvas/Loading/Loading bar",
      "Loading": "@/Canvas/Loading", "loadingProgressText": "@/Canvas/Loading/Percent"}]}]})",
         test::kStartupScene);
  m.frames(1);  // a 1/60 s frame owes no physics step yet
  EXPECT_FALSE(m.shown("/Canvas/Loading"));
  m.frames(2);  // the zero wait ends on the next frame; the bar starts on the physics step after it
  EXPECT_TRUE(m.shown("/Canvas/Loading")) << "within three frames, not after half a second";
  EXPECT_EQ(m.text("/Canvas/Loading/Percent"), "0%");
  const SplashRun run = watchSplash(m);
  std::vector<int> labels = run.labels;
  // watchSplash runs a frame before its first sample, so its list may begin after the 0% already
  // checked; putting that label in front keeps the check for a start at zero valid.
  labels.insert(labels.begin(), 0);  // the frame seen above
  expectWholePercentFromZero(labels);
  EXPECT_TRUE(run.reachedMenu);
}

TEST(StartUp, MusicObjectExistsFromTheStartAndTheMenuRestartsTheMusic) {
  MenuScenes m;
  m.enter(test::kStartupScene);
  m.frames(1);
  ASSERT_NE(BGM::instance, nullptr);
  // Kept for comparing addresses only. After the scene change the object may be gone, so it must
  // not be dereferenced then.
  const BGM* first = BGM::instance;
  ASSERT_TRUE(first->MusicPlayer);
  EXPECT_TRUE(first->MusicPlayer->isPlaying());
  ASSERT_TRUE(m.runUntilScene(test::kMainMenuScene, 5.f));
  m.frames(2);
  ASSERT_NE(BGM::instance, nullptr);
  EXPECT_NE(BGM::instance, first) << "the menu's own music object wins";
  // The start-up object must not survive beside the new one, or two tracks could play at once.
  EXPECT_EQ(m.scene().findComponents<BGM>().size(), 1u);
  EXPECT_EQ(BGM::instance->MusicPlayer->clip, BGM::instance->music);
  EXPECT_TRUE(BGM::instance->MusicPlayer->isPlaying());

  BGM::instance->playVictoryMusic();
  EXPECT_EQ(BGM::instance->MusicPlayer->clip, BGM::instance->victoryMusic);
  // A static call that reaches the current instance; the click plays on SFXPlayer, apart from the
  // music.
  BGM::click();
  EXPECT_TRUE(BGM::instance->SFXPlayer->isPlaying()) << "the click";
}

// ---- Main menu -----------------------------------------------------------------------------------

TEST(MainMenu, ShowsTheStoredCoinsAndZeroForAFreshProfile) {
  const struct {
    bool stored;
    int coins;
    const char* shown;
  } cases[] = {{false, 0, "0"}, {true, 750, "750"}, {true, 0, "0"}};
  for (const auto& c : cases) {
    MenuScenes m;
    if (c.stored) m.profile().setInt("Coins", c.coins);
    m.enter(test::kMainMenuScene);
    m.frames(1);
    EXPECT_EQ(m.text("/Canvas/Coins/Coin text"), c.shown);
  }
}

TEST(MainMenu, DailyRewardPanelOpensHalfASecondAfterEveryEntry) {
  MenuScenes m;
  m.enter(test::kMainMenuScene);
  m.frames(1);
  double entered = m.now();
  // The two times lie 20 ms either side of half a second, a little over one frame each, so the
  // delay is pinned closely without depending on an exact frame.
  m.runUntil(entered, 0.48);
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards"));
  m.runUntil(entered, 0.52);
  EXPECT_TRUE(m.shown("/Canvas/Daily rewards"));
  m.frames(1);
  EXPECT_TRUE(m.shown("/Canvas/Daily rewards/Box/Claim button")) << "a fresh profile can claim day 1";

  // Back from level selection: the panel opens again.
  m.click("Daily rewards close");
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards"));
  m.click("Battle button");
  ASSERT_TRUE(m.runUntilScene(test::kLevelSelectionScene, 1.f));
  m.frames(1);
  m.click("Back button");
  ASSERT_TRUE(m.runUntilScene(test::kMainMenuScene, 1.f));
  m.frames(1);
  // The delay counts from the new entry, so the start time is taken again after the scene has been
  // loaded a second time.
  entered = m.now();
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards"));
  m.runUntil(entered, 0.52);
  EXPECT_TRUE(m.shown("/Canvas/Daily rewards"));
}

TEST(MainMenu, DailyRewardPanelStaysClosedOnceTheProfileSaysSo) {
  MenuScenes m;
  m.profile().setInt("firstTimeReward", 1);
  m.enter(test::kMainMenuScene);
  // Four times the usual delay, so a panel that was merely late would be caught.
  m.run(2.f);
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards"));
}

// A flag that is missing or below 1 becomes 1, and a higher value is kept: -3 turns into 1 but 5
// stays 5. Each button may touch only its own flag, which is why both are read after each press.
TEST(FirstTimeFlags, BattleAndNextButtonsSetTheirFlagOnce) {
  const struct {
    bool stored;
    int before;
    int after;
  } cases[] = {{false, 0, 1}, {true, 0, 1}, {true, -3, 1}, {true, 1, 1}, {true, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + " " + std::to_string(c.before));
    MenuScenes m;
    if (c.stored) {
      m.profile().setInt("menuInter", c.before);
      m.profile().setInt("LevelSelection", c.before);
    }
    m.profile().setInt("firstTimeReward", 1);  // no panel over the buttons
    m.enter(test::kMainMenuScene);
    m.frames(1);
    m.click("Battle button");
    // The default of -100 appears in no case, so a key that was never written cannot be mistaken
    // for a stored value.
    EXPECT_EQ(m.profile().getInt("menuInter", -100), c.after);
    EXPECT_EQ(m.profile().getInt("LevelSelection", -100), c.stored ? c.before : -100) << "not before next";
    ASSERT_TRUE(m.runUntilScene(test::kLevelSelectionScene, 1.f));
    m.frames(1);
    m.click("Level 1");
    m.frames(2);
    m.click("Next button");
    EXPECT_EQ(m.profile().getInt("LevelSelection", -100), c.after);
    EXPECT_EQ(m.profile().getInt("menuInter", -100), c.after);
  }
}

TEST(MainMenu, CardAndCharacterButtonsOpenTheirScreensAndLeadBack) {
  MenuScenes m;
  m.profile().setInt("firstTimeReward", 1);
  m.enter(test::kMainMenuScene);
  m.frames(1);

  m.click("Cards button");
  ASSERT_TRUE(m.shown("/Canvas/Upgrade cards panel"));
  m.click("Upgrade cards close");
  EXPECT_FALSE(m.shown("/Canvas/Upgrade cards panel"));

  m.click("Characters button");
  EXPECT_TRUE(m.shown("/Canvas/Loading"));
  ASSERT_TRUE(m.runUntilScene(test::kCharacterScene, 1.f));
  m.frames(1);
  EXPECT_NE(m.scene().find("Character view"), nullptr);
  EXPECT_TRUE(m.shown("/Canvas/Loading")) << "the character scene opens behind its loading overlay";
  // Just past the two seconds after which the overlay hides itself.
  m.run(2.1f);
  EXPECT_FALSE(m.shown("/Canvas/Loading"));
  m.click("Back button");
  EXPECT_TRUE(m.runUntilScene(test::kMainMenuScene, 0.5f));
}

// The handlers are called directly, so the guard against a second load must sit in the menu itself
// and not in a button that is covered or disabled. Both the same target and a different one are
// tried.
TEST(MainMenu, SecondPressWhileLoadingStartsNoSecondLoad) {
  MenuScenes m;
  m.profile().setInt("firstTimeReward", 1);
  m.enter(test::kMainMenuScene);
  m.frames(1);
  MainMenu& menu = *m.scene().findComponent<MainMenu>();
  menu.StartBattle();
  const auto first = menu.loadOperation();
  menu.StartBattle();
  menu.AllCharacters();
  EXPECT_EQ(menu.loadOperation(), first);
  ASSERT_TRUE(m.runUntilScene(test::kLevelSelectionScene, 1.f));
  // Gives a second load that was queued by mistake the time to finish and show up as another
  // scene.
  m.run(0.5f);
  EXPECT_EQ(m.activeScene(), test::kLevelSelectionScene) << "no later load replaced it";
}

// ---- Overlay that hides itself -----------------------------------------------------------------

TEST(LoadingOverlay, HidesTwoSecondsAfterItsFirstFrameAndOnlyOnce) {
  MenuScenes m;
  m.load(R"({"objects": [{"name": "Overlay", "components": [{"type": "loadingEnable"}]}]})");
  m.frames(1);
  const double first = m.now();
  m.runUntil(first, 1.95);
  EXPECT_TRUE(m.shown("/Overlay"));
  m.runUntil(first, 2.05);
  EXPECT_FALSE(m.shown("/Overlay"));
  // Shown by hand after the timer has run once. Three seconds are longer than the delay, so a
  // timer that started again would hide the overlay before the check.
  m.at("/Overlay").setActive(true);
  m.run(3.f);
  EXPECT_TRUE(m.shown("/Overlay")) << "shown again, it stays";
}

}  // namespace
}  // namespace cb
