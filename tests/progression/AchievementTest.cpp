// Achievements as the main menu ships them: each entry's state from its counter and its claim
// (normal, available, claimed), the objective and reward texts, claiming through the panel's
// reward box for each reward kind, claimed staying claimed, and the badge's claimed count.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "frontend/MenuTestSupport.h"
#include "platform/input/Input.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "progression/Achievement.h"
#include "progression/AchievementNotification.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardBox.h"

namespace cb {
namespace {

const std::string kPanel = "/Canvas/Achievements";
const std::string kBadge = "/Canvas/Achievements button";
const std::string kBox = kPanel + "/RewardBox";

std::string entry(int id) { return kPanel + "/Box/Scroll/Viewport/Content/Achievement " + std::to_string(id + 1); }

struct Menu : test::MenuScenes {
  Menu() { profile().setInt("firstTimeReward", 1); }
  void open() {
    enter(test::kMainMenuScene);
    frames(2);
  }
  Achievement& achievement(int id) { return *at(entry(id)).get<Achievement>(); }
  int total() { return at(kBadge).get<AchievementNotification>()->TotalAchievements; }
  void openPanel() {
    click(kBadge);
    ASSERT_TRUE(shown(kPanel));
    run(4.f);  // the bars fill
  }
  bool claimShown(int id) { return shown(entry(id) + "/Claim button"); }
  bool claimable(int id) { return at(entry(id) + "/Claim button").get<Button>()->isInteractable(); }
  bool ticked(int id) { return shown(entry(id) + "/Claimed"); }
  /// Runs the reward box until OK shows, then presses it.
  void takeReward() {
    for (int f = 0; f < 20 * 60 && !shown(kBox + "/Panel/OK button"); ++f) frames(1);
    ASSERT_TRUE(shown(kBox + "/Panel/OK button"));
    click(kBox + "/Panel/OK button");
    EXPECT_FALSE(shown(kBox));
  }
};

TEST(Achievements, TheShippedListCoversEveryKindAndRewardWithOneEntryPerId) {
  Menu m;
  m.open();
  ASSERT_GE(m.total(), 12);
  std::set<Achievement::AchievementType> kinds;
  std::set<Achievement::RewardType> rewards;
  for (int a = 0; a < m.total(); ++a) {
    const Achievement& e = m.achievement(a);
    EXPECT_EQ(e.Achievmentid, a);
    EXPECT_GT(e.rewardCount, 0);
    kinds.insert(e.mAchievementType);
    rewards.insert(e.mRewardType);
  }
  EXPECT_EQ(kinds.size(), 3u);
  EXPECT_EQ(rewards.size(), 3u);
  EXPECT_EQ(m.at(kPanel + "/Box/Scroll/Viewport/Content").children().size(), std::size_t(m.total()))
      << "the badge counts every entry of the list";
}

TEST(Achievements, EntriesShowTheirStateFromTheCounterAndTheClaim) {
  // Entry 1 made a kill goal of 50 wizards, entry 5 is "win 10 battles", entry 0 "win 3".
  Menu m;
  keys::killed(2).write(m.profile(), 73);
  keys::victories().write(m.profile(), 4);
  keys::achievement(3).write(m.profile(), 1);
  m.open();
  Achievement& kill = m.achievement(1);
  kill.mAchievementType = Achievement::AchievementType::kill;
  kill.TargetId = 2;
  kill.maxAchievements = 50;
  m.openPanel();

  // Past the goal: shown at the goal, full, claimable, highlighted.
  EXPECT_EQ(m.text(entry(1) + "/Bar back/Progress"), "50 / 50");
  EXPECT_FLOAT_EQ(m.fill(entry(1) + "/Bar back/Bar"), 1.f);
  EXPECT_TRUE(m.claimShown(1));
  EXPECT_TRUE(m.claimable(1));
  EXPECT_TRUE(kill.available);
  EXPECT_EQ(m.at(entry(1)).get<Outline>()->effectColor, kill.highlightColor);
  EXPECT_EQ(m.text(entry(1) + "/Objective"), "在战斗中杀死50个Wizard");
  EXPECT_EQ(m.text(entry(1) + "/Target/Caption"), "击杀");
  EXPECT_EQ(kill.AchievementVariable, "Killed2");
  EXPECT_EQ(m.at(entry(1) + "/Target").get<Image>()->sprite, "avatars/wizard");
  EXPECT_EQ(m.text(entry(1) + "/Number"), "关卡 # 2");

  // Short of the goal: the count, a part bar, a claim button that cannot be pressed.
  EXPECT_EQ(m.text(entry(5) + "/Bar back/Progress"), "4 / 10");
  EXPECT_NEAR(m.fill(entry(5) + "/Bar back/Bar"), 0.4f, 1e-5);
  EXPECT_TRUE(m.claimShown(5));
  EXPECT_FALSE(m.claimable(5));
  EXPECT_FALSE(m.achievement(5).available);
  EXPECT_EQ(m.text(entry(5) + "/Objective"), "赢得10场战斗");
  EXPECT_EQ(m.text(entry(5) + "/Target/Caption"), "10");
  EXPECT_EQ(m.achievement(5).AchievementVariable, "Victories");
  EXPECT_EQ(m.at(entry(5)).get<Outline>()->effectColor, m.achievement(5).normalColor);

  // Claimed before: the tick, whatever the counter says.
  EXPECT_TRUE(m.ticked(3));
  EXPECT_FALSE(m.claimShown(3));
  EXPECT_TRUE(m.achievement(3).completed);

  // A deploy goal reads its own counter and caption.
  EXPECT_EQ(m.text(entry(2) + "/Objective"), "在战斗中生成20个Knight");
  EXPECT_EQ(m.text(entry(2) + "/Target/Caption"), "生成");
  EXPECT_EQ(m.text(entry(2) + "/Bar back/Progress"), "0 / 20");
}

TEST(Achievements, ClaimingHandsOutEachRewardKindThroughTheBoxOnce) {
  struct Case {
    int id;               // a shipped entry of this reward kind
    const char* counter;  // what meets its goal
    int value;
    const char* rewardName;  // "" for a card reward: the unit type's name
  };
  const Case cases[] = {
      {0, "Victories", 3, "金钱"},  // 200 coins
      {1, "Killed5", 20, "经验"},   // 60 experience
      {2, "Spawned0", 25, ""},      // 10 archer cards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Menu m;
    m.profile().setInt(c.counter, c.value);
    m.open();
    m.openPanel();
    const Achievement& a = m.achievement(c.id);
    if (*c.rewardName) {
      EXPECT_EQ(m.text(entry(c.id) + "/Reward/Name"), c.rewardName);
    }
    EXPECT_EQ(m.text(entry(c.id) + "/Reward/Amount"), "+" + std::to_string(a.rewardCount));
    ASSERT_TRUE(m.claimable(c.id));
    const int coins = keys::coins(keys::CoinsReader::Other).read(m.profile());
    const int xp = keys::xp().read(m.profile());
    const int cards = keys::cardsFound(a.rewardId).read(m.profile());
    m.click(entry(c.id) + "/Claim button");
    ASSERT_TRUE(m.shown(kBox));
    EXPECT_EQ(keys::achievement(c.id).read(m.profile()), 1) << "marked at once";
    EXPECT_TRUE(m.ticked(c.id));
    EXPECT_FALSE(m.claimShown(c.id));
    m.takeReward();
    switch (a.mRewardType) {
      case Achievement::RewardType::coins:
        EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(m.profile()), coins + a.rewardCount);
        break;
      case Achievement::RewardType::xp: EXPECT_EQ(keys::xp().read(m.profile()), xp + a.rewardCount); break;
      case Achievement::RewardType::card:
        EXPECT_EQ(m.text(entry(c.id) + "/Reward/Name"), "Archer");
        EXPECT_EQ(keys::cardsFound(a.rewardId).read(m.profile()), cards + a.rewardCount);
        break;
    }
    // A second claim by name gives nothing more.
    const auto before = m.profile().entries();
    m.achievement(c.id).Claim();
    EXPECT_FALSE(m.shown(kBox));
    EXPECT_EQ(m.profile().entries(), before);

    // Claimed stays claimed: the panel opened again, and the menu entered again.
    m.click(kPanel + "/Box/Achievements close");
    m.openPanel();
    EXPECT_TRUE(m.ticked(c.id));
    m.open();
    m.openPanel();
    EXPECT_TRUE(m.ticked(c.id));
    EXPECT_FALSE(m.claimShown(c.id));
  }
}

TEST(Achievements, TheListScrollsUnderAFingerAndATapClaims) {
  Menu m;
  keys::victories().write(m.profile(), 60);  // every win goal met
  m.open();
  Input& input = m.engine.system<Input>();
  auto tap = [&](glm::vec2 p) {
    input.feedTouch(0, TouchAction::Down, p);
    m.frames(1);
    input.feedTouch(0, TouchAction::Up, p);
    m.frames(1);
  };
  auto centre = [&](const std::string& path) { return screenRectOf(m.at(path))->center(); };
  tap(centre(kBadge));
  ASSERT_TRUE(m.shown(kPanel));
  m.run(0.5f);
  const int last = m.total() - 1;  // "win 50 battles", below the view
  const Rect view = *screenRectOf(m.at(kPanel + "/Box/Scroll/Viewport"));
  EXPECT_LT(centre(entry(last) + "/Claim button").y, view.y) << "out of sight at first";
  // Drag the list up by a finger, in small steps.
  glm::vec2 p{view.center().x, view.y + 10};
  input.feedTouch(0, TouchAction::Down, p);
  m.frames(1);
  for (int k = 0; k < 30; ++k) {
    p.y += 45;
    input.feedTouch(0, TouchAction::Move, p);
    m.frames(1);
  }
  input.feedTouch(0, TouchAction::Up, p);
  m.frames(2);
  const glm::vec2 claim = centre(entry(last) + "/Claim button");
  EXPECT_GT(claim.y, view.y);
  EXPECT_LT(claim.y, view.y + view.height) << "the last entry came into sight";
  tap(claim);
  EXPECT_TRUE(m.shown(kBox)) << "the tap claimed it";
  EXPECT_EQ(keys::achievement(last).read(m.profile()), 1);
}

TEST(Achievements, TheBadgeCountsClaimedAchievements) {
  Menu m;
  m.open();
  m.run(0.2f);
  const std::string total = std::to_string(m.total());
  EXPECT_EQ(m.text(kBadge + "/Badge/Text"), "0 / " + total) << "a fresh profile";
  keys::achievement(0).write(m.profile(), 1);
  keys::achievement(4).write(m.profile(), 1);
  keys::achievement(m.total()).write(m.profile(), 1);  // not one of the list
  m.run(0.2f);
  EXPECT_EQ(m.text(kBadge + "/Badge/Text"), "2 / " + total);
}

}  // namespace
}  // namespace cb
