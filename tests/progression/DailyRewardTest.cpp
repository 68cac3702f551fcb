// The daily reward: the seven-day cycle (a fresh profile, the countdown within a day of a claim,
// moving on between one and two days, wrapping after the seventh, restarting after two days),
// claiming and double claiming through the reward box, an unreadable claim time, the entry
// kind in scene files, and the shipped main menu's panel.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ADManager.h"
#include "ads/AdTestSupport.h"
#include "frontend/MenuTestSupport.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Outline.h"
#include "progression/DailyReward.h"
#include "progression/DailyRewardManager.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardTestSupport.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

using nlohmann::json;
using keys::Clock;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// ---- The clock the panel reads ------------------------------------------------------------------

Clock::time_point g_now;
// The panel asks for the time through a function without arguments, so the settable value is kept
// in g_now.
Clock::time_point fakeNow() { return g_now; }

/// Points the panel at a settable "now" for the lifetime of the object.
struct FixedClock {
  // The default start is also the claim time the tests expect to find in the store, as
  // \"2024/06/15 12:00:00\". Changing it means changing those strings.
  explicit FixedClock(Clock::time_point t = *keys::parseRewardTime("2024/06/15 12:00:00")) {
    g_now = t;
    DailyRewardManager::timeSource = &fakeNow;
  }
  // timeSource is shared by all panels, so a clock left in place would reach into later tests.
  ~FixedClock() { DailyRewardManager::timeSource = &Clock::now; }
  // Only the panel's clock moves. Engine frames do not advance it, so a test first advances the
  // clock and then runs a few frames for the panel to notice.
  void advance(Clock::duration d) { g_now += d; }
};

// ---- A panel with seven entries -----------------------------------------------------------------

struct Entry {
  DailyReward::RewardType kind;
  int count;
  int unitType = 0;
};

/// Card entries of unit type 3 (5, 10, ... cards) and coin entries (100, 200, ...) in turn.
std::vector<Entry> mixedWeek() {
  // The amounts grow with the index, so each day's reward can be told from the others: 5 cards,
  // 200 coins, 15 cards, 400 coins, 25 cards, 600 coins, 35 cards.
  std::vector<Entry> week;
  for (int k = 0; k < DailyRewardManager::kDays; ++k)
    week.push_back(k % 2 == 0 ? Entry{DailyReward::RewardType::card, 5 * (k + 1), 3}
                              : Entry{DailyReward::RewardType::cash, 100 * (k + 1)});
  return week;
}

// Builds one scene object. In the calls below, the innermost braces of a component list are a key
// and its value, the next an object, and the outermost the array of components.
json named(const std::string& name, json components = json::array(), json children = json::array(),
           bool active = true) {
  return {{"name", name}, {"active", active}, {"components", std::move(components)}, {"children", std::move(children)}};
}

struct PanelScene {
  test::TestEngine te;
  DailyRewardManager* panel = nullptr;

  // The roster is in place before any panel loads, because a card entry takes its picture from its
  // unit type.
  PanelScene() { test::makeRoster(te.scene(), 10); }

  // Loading is separate from construction so that a test can fill the profile first, and the panel
  // then meets those values as it starts.
  void load(const std::vector<Entry>& week = mixedWeek()) {
    json entries = json::array(), refs = json::array();
    for (std::size_t k = 0; k < week.size(); ++k) {
      // The same path serves twice, as the base for the entry's references to its own children
      // and, through refs, as its place in the panel's list. Both therefore follow the names given
      // to the objects.
      const std::string at = "@/Panel/Day " + std::to_string(k);
      entries.push_back(named("Day " + std::to_string(k),
                              {{{"type", "Outline"}},
                               {{"type", "DailyReward"}, {"id", k}, {"_rewardtype", int(week[k].kind)},
                                {"rewardCount", week[k].count}, {"rewardId", week[k].unitType},
                                {"dayText", at + "/Day"}, {"rewardText", at + "/Reward"}, {"avatarImg", at + "/Avatar"},
                                {"xlock", at + "/Lock"}, {"hint", at + "/Hint"}, {"tickmark", at + "/Tick"},
                                {"spCash", "coins.png"}}},
                              {named("Day", {{{"type", "Text"}}}), named("Reward", {{{"type", "Text"}}}),
                               named("Avatar", {{{"type", "Image"}}}), named("Lock"), named("Hint"), named("Tick")}));
      // The order of this list is the order of the days, so it has to match the ids written above.
      refs.push_back(at);
    }
    json children = {named("Claim"), named("Double"), named("Countdown", json::array(), {named("Time", {{{"type", "Text"}}})})};
    for (json& e : entries) children.push_back(e);
    json panelObject = named("Panel",
                             {{{"type", "DailyRewardManager"}, {"TimeRemainingText", "@/Panel/Countdown/Time"},
                               {"reaminigTime", "@/Panel/Countdown"}, {"ClaimBtn", "@/Panel/Claim"},
                               {"DoubleClaimBtn", "@/Panel/Double"}, {"_dailyRewards", refs}, {"_Rewardbox", "@/Box"}}},
                             children);
    // The box stands beside the panel at the top level, which is what the reference \"@/Box\" and
    // the paths in handOut() rely on.
    te.load(R"({"objects": [)" + test::rewardBoxJson("Box", 2, false) + "," + panelObject.dump() + "]}");
    panel = te.scene().find("/Panel")->get<DailyRewardManager>();
  }

  ProfileStore& store() { return te.engine.profile(); }
  SceneObject& at(const std::string& path) { return *te.scene().findByPath(path, true); }
  bool shown(const std::string& path) { return at(path).isActive(); }
  std::string text(const std::string& path) { return at(path).get<Text>()->text; }
  DailyReward& entry(int k) { return *at("/Panel/Day " + std::to_string(k)).get<DailyReward>(); }

  /// Each entry as shown: C claimed, A available, L locked (? for a mix).
  std::string states() {
    std::string out;
    for (int k = 0; k < DailyRewardManager::kDays; ++k) {
      const std::string d = "/Panel/Day " + std::to_string(k);
      const bool lock = shown(d + "/Lock"), hint = shown(d + "/Hint"), tick = shown(d + "/Tick");
      // A letter needs its own mark on and the other two off. An entry showing both a tick and a
      // lock, or nothing at all, gives '?', so a half-updated panel cannot pass for a valid state.
      out += tick && !lock && !hint ? 'C' : hint && !lock && !tick ? 'A' : lock && !hint && !tick ? 'L' : '?';
    }
    return out;
  }
  // True only when both buttons show. A false result therefore does not prove that both are gone.
  bool claimShown() { return shown("/Panel/Claim") && shown("/Panel/Double"); }
  bool countdownShown() { return shown("/Panel/Countdown"); }
  /// Runs the box until its OK button shows.
  void handOut() {
    // The frame limit turns a box that never finishes into a failure instead of an endless loop.
    // The assertion leaves just this helper, and the calling test carries on.
    for (int f = 0; f < 20 * 60 && !at("/Box/OK").isActive(); ++f) te.frames(1);
    ASSERT_TRUE(at("/Box/OK").isActive()) << "the box handed the reward out";
  }
};

// Writes both halves of a claim, the day's index from 0 and its time, since the panel needs the
// two together to place itself in the cycle.
void storeClaim(ProfileStore& store, int lastReward, Clock::time_point when) {
  keys::lastReward().write(store, lastReward);
  keys::writeLastRewardTime(store, when);
}

// ---- The cycle ----------------------------------------------------------------------------------

struct CycleCase {
  const char* name;
  // -100 stands for a missing key because -1 is taken: the panel itself stores -1 when it starts
  // the cycle over.
  int lastReward;          // stored "lastReward", or -100 for none
  Clock::duration since;   // since the last claim; negative: no claim stored
  int available;
  bool claimable;
  const char* states;
  const char* countdown;   // nullptr: not checked
  int storedAfter;         // "lastReward" once the panel has run
};

TEST(DailyRewardCycle, FollowsTheTimeSinceTheLastClaim) {
  const Clock::duration none = -seconds(1);
  // Under 24 h the panel counts down, from 24 h up to but not including 48 h the next day opens,
  // and from 48 h the cycle restarts. So 24 h exactly moves on and 48 h exactly restarts. A wrap
  // after day 7 keeps the stored 6 until the next claim, while a restart stores -1. The countdown
  // is 24 h less the time passed: 2:30:05 leaves 21:29:55.
  const CycleCase cases[] = {
      {"fresh profile", -100, none, 0, true, "ALLLLLL", nullptr, -1},
      {"23 h 59 min 50 s after day 3", 2, hours(23) + minutes(59) + seconds(50), 3, false, "CCCALLL", "00 H 00 m 10 s ", 2},
      {"2 h 30 min 5 s after day 1", 0, hours(2) + minutes(30) + seconds(5), 1, false, "CALLLLL", "21 H 29 m 55 s ", 0},
      {"exactly a day after day 2", 1, hours(24), 2, true, "CCALLLL", nullptr, 1},
      {"30 h after day 4", 3, hours(30), 4, true, "CCCCALL", nullptr, 3},
      {"30 h after day 7: the cycle wraps", 6, hours(30), 0, true, "ALLLLLL", nullptr, 6},
      {"within a day after day 7: all claimed", 6, hours(3), 7, false, "CCCCCCC", "21 H 00 m 00 s ", 6},
      {"exactly two days after day 5", 4, hours(48), 0, true, "ALLLLLL", nullptr, -1},
      {"50 h after day 4: the cycle restarts", 3, hours(50), 0, true, "ALLLLLL", nullptr, -1},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixedClock clock;
    PanelScene s;
    if (c.lastReward != -100) keys::lastReward().write(s.store(), c.lastReward);
    // The age is taken from the fixed time, so the edges at exactly 24 h and 48 h are hit to the
    // second.
    if (c.since >= Clock::duration::zero()) keys::writeLastRewardTime(s.store(), g_now - c.since);
    s.load();
    s.te.run(0.1f);  // the first frame and a few physics steps
    EXPECT_EQ(s.panel->availableReward, c.available);
    EXPECT_EQ(s.states(), c.states);
    EXPECT_EQ(s.claimShown(), c.claimable);
    EXPECT_EQ(s.countdownShown(), !c.claimable) << "exactly one of the two groups";
    if (c.countdown) {
      EXPECT_EQ(s.text("/Panel/Countdown/Time"), c.countdown);
    }
    // The fallback -100 is a value the panel does not write in these cases, so a key it failed to
    // store would show as a mismatch.
    EXPECT_EQ(s.store().getInt("lastReward", -100), c.storedAfter);
    // With all seven days claimed, availableReward is 7, one past the last entry, and there is no
    // outline to look at.
    if (c.available < DailyRewardManager::kDays) {
      const Outline& outline = *s.at("/Panel/Day " + std::to_string(c.available)).get<Outline>();
      EXPECT_EQ(outline.effectDistance, glm::vec2(-3, -3)) << "the entry to claim next stands out";
    }
  }
}

TEST(DailyRewardCycle, TheCountdownRunsDownAndTheNextEntryOpensWhenItEnds) {
  FixedClock clock;
  PanelScene s;
  // 23:59:50 have passed, so 10 s remain. Advancing by 7 s leaves 3 s, and the 3 s after that land
  // exactly on 24 h, which already counts as the next day.
  storeClaim(s.store(), 1, g_now - (hours(23) + minutes(59) + seconds(50)));
  s.load();
  s.te.run(0.1f);
  EXPECT_EQ(s.text("/Panel/Countdown/Time"), "00 H 00 m 10 s ");
  clock.advance(seconds(7));
  s.te.run(0.1f);
  EXPECT_EQ(s.text("/Panel/Countdown/Time"), "00 H 00 m 03 s ");
  EXPECT_FALSE(s.claimShown());
  clock.advance(seconds(3));
  s.te.run(0.1f);
  EXPECT_TRUE(s.claimShown());
  EXPECT_FALSE(s.countdownShown());
  // The stored claim is index 1, so the first two entries stay ticked and the third opens without
  // a reload.
  EXPECT_EQ(s.states(), "CCALLLL");
}

TEST(DailyRewardCycle, CountdownTextHasTwoDigitsPerField) {
  // A full day reads as 24 hours and does not roll over to 00, which is the text shown right after
  // a claim. Fractions are dropped, so 9.75 s gives 09.
  EXPECT_EQ(DailyRewardManager::countdownText(86400), "24 H 00 m 00 s ");
  EXPECT_EQ(DailyRewardManager::countdownText(3600 * 5 + 60 * 7 + 9.75), "05 H 07 m 09 s ");
  EXPECT_EQ(DailyRewardManager::countdownText(0.4), "00 H 00 m 00 s ");
  EXPECT_EQ(DailyRewardManager::countdownText(-30), "00 H 00 m 00 s ") << "never a negative count";
}

TEST(DailyRewardEntry, ShowsItsDayItsAmountAndItsPicture) {
  FixedClock clock;
  PanelScene s;
  s.load();
  s.te.frames(1);
  // Labels count from 1 while ids count from 0, so id 0 is day 1 and id 6 is day 7.
  EXPECT_EQ(s.text("/Panel/Day 0/Day"), "第1天");
  EXPECT_EQ(s.text("/Panel/Day 6/Day"), "第7天");
  EXPECT_EQ(s.text("/Panel/Day 0/Reward"), "+5");
  EXPECT_EQ(s.text("/Panel/Day 1/Reward"), "+200");
  EXPECT_EQ(s.at("/Panel/Day 0/Avatar").get<Image>()->sprite, "unit3.png") << "the card's unit type";
  // A coin entry shows its own spCash picture and ignores the roster.
  EXPECT_EQ(s.at("/Panel/Day 1/Avatar").get<Image>()->sprite, "coins.png");
}

// ---- Claiming -----------------------------------------------------------------------------------

TEST(DailyRewardClaim, ACardEntryHandsOutItsCardsAndADoubledClaimTwice) {
  for (bool doubled : {false, true}) {
    SCOPED_TRACE(doubled ? "doubled" : "plain");
    FixedClock clock;
    PanelScene s;
    s.load();
    s.te.run(0.1f);
    ASSERT_TRUE(s.claimShown());
    if (doubled)
      s.panel->doubleClaim();  // no ad manager in this run: no video first
    else
      s.panel->Claim();
    // No frame runs between the claim and the checks up to the stored time, so the claim itself
    // hides the buttons, writes the countdown and stores day and time. The store is thus updated
    // before the box has handed anything out.
    EXPECT_EQ(s.panel->multiple, doubled ? 2 : 1);
    EXPECT_FALSE(s.panel->Isdouble);
    EXPECT_TRUE(s.shown("/Box")) << "the reward box opens";
    EXPECT_FALSE(s.claimShown()) << "the buttons go at once";
    EXPECT_TRUE(s.countdownShown());
    EXPECT_EQ(s.text("/Panel/Countdown/Time"), "24 H 00 m 00 s ");
    EXPECT_EQ(s.store().getInt("lastReward", -100), 0);
    EXPECT_EQ(s.store().getString("lastRewardTime"), "2024/06/15 12:00:00");
    s.handOut();
    // Day 1 is 5 cards: a plain claim ends at 1 + 5 = 6 and a doubled one at 1 + 2 * 5 = 11.
    EXPECT_EQ(keys::cardsFound(3).read(s.store()), 1 + (doubled ? 10 : 5)) << "a fresh type holds 1 card";
    // The marks on the entries are compared after a further short run, which gives the panel time
    // to redraw them.
    s.te.run(0.1f);
    EXPECT_EQ(s.states(), "CALLLLL");
  }
}

TEST(DailyRewardClaim, ACoinEntryHandsOutItsCoins) {
  FixedClock clock;
  PanelScene s;
  // A claim of index 0 made 26 h ago falls in the second day, so index 1 with its 200 coins is
  // open. The balance of 40 shows that coins are added: 40 + 400 = 440.
  storeClaim(s.store(), 0, g_now - hours(26));
  keys::coins(keys::CoinsReader::Other).write(s.store(), 40);
  s.load();
  s.te.run(0.1f);
  ASSERT_EQ(s.panel->availableReward, 1);
  s.panel->doubleClaim();
  s.handOut();
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 40 + 2 * 200);
  EXPECT_EQ(s.store().getInt("lastReward", -100), 1);
  EXPECT_EQ(s.store().getString("lastRewardTime"), "2024/06/15 12:00:00");
}

TEST(DailyRewardClaim, NothingMoreIsHandedOutUntilTheNextDay) {
  FixedClock clock;
  PanelScene s;
  s.load();
  s.te.run(0.1f);
  s.panel->Claim();
  s.panel->Claim();  // a second press before the buttons hide
  s.handOut();
  // Two presses gave one reward: 1 + 5 = 6. Had the second counted, the total would be 11.
  EXPECT_EQ(keys::cardsFound(3).read(s.store()), 6);
  // The box is put away by hand so that the check after the early claim can tell whether it was
  // opened again.
  s.at("/Box").setActive(false);
  // 23 h after the claim is still within the day. The 2 h added further down make 25 h, past the
  // first day and short of the second, so index 1 opens instead of the cycle restarting.
  clock.advance(hours(23));
  s.te.run(0.1f);
  s.panel->Claim();
  s.te.run(3.f);
  EXPECT_FALSE(s.shown("/Box"));
  EXPECT_EQ(keys::cardsFound(3).read(s.store()), 6);
  EXPECT_EQ(s.store().getInt("lastReward", -100), 0);
  clock.advance(hours(2));
  s.te.run(0.1f);
  ASSERT_TRUE(s.claimShown());
  s.panel->Claim();
  s.handOut();
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 200) << "day 2";
}

TEST(DailyRewardClaim, WithoutARewardBoxNothingIsClaimed) {
  FixedClock clock;
  PanelScene s;
  s.load();
  s.te.run(0.1f);
  // The missing box has to be noticed before anything is stored. Otherwise the day would be used
  // up with nothing handed out.
  s.panel->_Rewardbox.reset();
  s.panel->Claim();
  EXPECT_FALSE(s.store().hasKey("lastRewardTime")) << "the reward stays available";
  EXPECT_TRUE(s.claimShown());
}

class DailyRewardAds : public test::AdFixture {};

TEST_F(DailyRewardAds, TheDoubledClaimWaitsForTheVideoAndOpeningAsksForAnInterstitial) {
  FixedClock clock;
  ADManager& ad = ready(ADManager::gnhw::EN, 1);
  ad.insertTimeCount = 0;
  test::makeRoster(te.scene(), 10);
  // The panel is cut down to one entry and one button. It has no countdown, no double button and
  // no pictures, so the test also shows that the panel runs without those references. Kind 1 is
  // coins.
  const std::string panel = R"({"name": "Panel", "components": [{"type": "DailyRewardManager", "ClaimBtn": "@/Panel/Claim",
      "_dailyRewards": ["@/Panel/Day"], "_Rewardbox": "@/Box"}], "children": [{"name": "Claim"},
      {"name": "Day", "components": [{"type": "DailyReward", "_rewardtype": 1, "rewardCount": 300}]}]})";
  te.load(R"({"objects": [)" + test::rewardBoxJson("Box", 2, false) + "," + panel + "]}");
  DailyRewardManager& manager = *te.scene().find("/Panel")->get<DailyRewardManager>();
  // The interstitial is due at 0.7 s, so it is looked for at 0.65 s and again at 0.75 s.
  te.run(0.65f);
  EXPECT_EQ(sdk.count("showInsert"), 0);
  te.run(0.1f);
  EXPECT_EQ(sdk.count("showInsert"), 1) << "diaoyong, 0.7 s after opening";

  manager.doubleClaim();
  EXPECT_EQ(sdk.count("showVideo"), 1);
  te.run(1.f);
  // The claim is stored once the video has ended, so a video that is broken off does not cost the
  // player the day.
  EXPECT_FALSE(te.engine.profile().hasKey("lastRewardTime")) << "nothing before the video completes";
  sdk.send("onVideoComplete");
  te.run(4.f);
  // The entry gives 300 coins, doubled to 600. The four seconds before this let the box hand them
  // out, without a press on OK.
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(te.engine.profile()), 600);
  EXPECT_EQ(te.engine.profile().getInt("lastReward", -100), 0);
}

// ---- An unreadable claim time -------------------------------------------------------------------

TEST(DailyRewardUnreadableTime, CountsAsNoClaimYetAndIsLoggedOnce) {
  // The capture has to exist before the panel loads, as the warning may come with the first
  // reading of the time.
  test::LogLines log;
  FixedClock clock;
  PanelScene s;
  // With a readable time this index could lead to day 5 or to a wait. The bad time overrules it,
  // and the panel opens day 1 as for a fresh profile.
  keys::lastReward().write(s.store(), 3);
  s.store().setString("lastRewardTime", "tomorrow-ish");
  s.load();
  s.te.run(0.5f);  // many physics steps
  EXPECT_EQ(s.panel->availableReward, 0);
  EXPECT_EQ(s.states(), "ALLLLLL");
  EXPECT_TRUE(s.claimShown());
  // Only lines that quote the stored text are counted, so other warnings do not disturb the
  // result. The panel has run many steps by now, and a warning per step would give a count far
  // above 1.
  int warnings = 0;
  for (const std::string& line : log.atLeast(spdlog::level::warn))
    if (line.find("tomorrow-ish") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // A claim writes both keys anew, which is how a profile with a bad time gets back to the normal
  // cycle.
  s.panel->Claim();
  s.handOut();
  EXPECT_EQ(keys::cardsFound(3).read(s.store()), 6) << "day 1's cards";
  EXPECT_EQ(s.store().getString("lastRewardTime"), "2024/06/15 12:00:00") << "a readable time again";
  EXPECT_EQ(s.store().getInt("lastReward", -100), 0);
  s.te.run(0.1f);
  EXPECT_TRUE(s.countdownShown());
}

// ---- Scene files --------------------------------------------------------------------------------

TEST(DailyRewardScene, AnUnknownEntryKindIsRejectedWithItsPlace) {
  test::TestEngine te;
  try {
    te.load(R"({"objects": [{"name": "Day", "components": [{"type": "DailyReward", "_rewardtype": 2}]}]})");
    // Reached only if the load threw nothing, and it ends the test there.
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    // The error names the exact field by its path through the file, and the next check looks for
    // the rejected number, so a bad scene can be corrected from the message alone.
    EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/_rewardtype"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("daily reward kind 2 is unknown"), std::string::npos) << e.what();
  }
}

// ---- As shipped ---------------------------------------------------------------------------------

TEST(DailyRewardShipped, TheMainMenuPanelClaimsDayOneThroughItsBox) {
  FixedClock clock;
  // The plain menu is used with its first-time flag unset, so the daily panel comes up by itself.
  // The chest tests set \"firstTimeReward\" to prevent just that.
  test::MenuScenes m;
  m.enter(test::kMainMenuScene);
  m.run(0.6f);
  ASSERT_TRUE(m.shown("/Canvas/Daily rewards"));
  const DailyRewardManager& panel = *m.at("/Canvas/Daily rewards").get<DailyRewardManager>();
  ASSERT_EQ(panel._dailyRewards.size(), std::size_t(DailyRewardManager::kDays));
  for (int k = 0; k < DailyRewardManager::kDays; ++k) {
    // The list position is what the panel counts by, so an id that differs from its position would
    // label the wrong day.
    const DailyReward& e = *panel._dailyRewards[std::size_t(k)];
    EXPECT_EQ(e.id, k) << "the entries are listed in day order";
    EXPECT_GT(e.rewardCount, 0);
    if (e._rewardtype == DailyReward::RewardType::card) {
      // Types below this limit need no unlocking, so the cards are of use to a new player on
      // whichever day they come.
      EXPECT_LT(e.rewardId, keys::kAlwaysUnlockedUnitTypes) << "day " << k + 1 << " gives cards of an unlocked type";
    }
  }
  const DailyReward& day1 = *panel._dailyRewards[0];
  // The checks at the end compare the coin balance, so they hold only if day 1 gives coins. The
  // test stops here if the shipped scene changes that.
  ASSERT_EQ(day1._rewardtype, DailyReward::RewardType::cash);
  EXPECT_EQ(m.text("/Canvas/Daily rewards/Box/Days/Day 1/Day"), "第1天");
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards/Box/Countdown"));

  m.click("Claim button");
  ASSERT_TRUE(m.shown("/Canvas/Daily rewards/RewardBox"));
  // The wait is limited to 600 frames. If the button has not come by then, the press below fails
  // to close the box and the checks after it report it.
  for (int f = 0; f < 10 * 60 && !m.shown("/Canvas/Daily rewards/RewardBox/Panel/OK button"); ++f) m.frames(1);
  EXPECT_FALSE(m.at("/Canvas/Daily rewards/RewardBox").get<RewardBox>()->DoubleBtn)
      << "the panel has its own double button";
  m.click("/Canvas/Daily rewards/RewardBox/Panel/OK button");
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards/RewardBox"));
  // The profile was fresh, so the whole balance is this one reward, given once.
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(m.profile()), day1.rewardCount);
  EXPECT_TRUE(m.shown("/Canvas/Daily rewards/Box/Countdown"));
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards/Box/Claim button"));
  m.click("Daily rewards close");
  EXPECT_FALSE(m.shown("/Canvas/Daily rewards"));
  // Closing hides the panel without removing it, so the day already claimed does not keep the
  // player from looking at it again.
  m.click("Daily reward button");
  EXPECT_TRUE(m.shown("/Canvas/Daily rewards")) << "the menu's button opens it again";
}

}  // namespace
}  // namespace cb
