// The experience display and its reward track: the curve and the carry-over (one level per bar
// run, several level-ups from one large credit, the track opening after each), the track's walk
// unlocking every card of every reached level, and the shipped main menu's display and track.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/MenuTestSupport.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "progression/ExperienceManager.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardTestSupport.h"
#include "progression/XpCard.h"
#include "progression/XpLevel.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

using nlohmann::json;

// Builds an animator controller with one trigger, whose name is also the name of the state it
// starts. The first transition has no "from"; the second leads from that state back to "Idle" at
// exit time 1.0, the end of the 0.3 length, so the trigger can be fired again afterwards.
json popController(const char* trigger) {
  return {{"parameters", {{trigger, "trigger"}}},
          {"states", json::array({{{"name", "Idle"}}, {{"name", trigger}, {"length", 0.3}, {"loop", false}}})},
          {"transitions", json::array({{{"to", trigger}, {"conditions", json::array({{{"parameter", trigger}}})}},
                                       {{"from", trigger}, {"to", "Idle"}, {"exitTime", 1.0}}})}};
}

// Wraps components and children into one scene node. Callers with no components pass json::array()
// explicitly, because a default json value is null and not an empty list.
json named(const std::string& name, json components, json children = json::array()) {
  return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

/// A display and a track whose entry k lists the unit types entries[k], over a roster of
/// `rosterSize` types (named "Unit <id>"). The slider's maximum is 100 per entry.
using Entries = std::vector<std::vector<int>>;

// A small engine with the display and the track built from JSON. The order of use matters: the
// constructor makes the roster, the test then writes the profile, load() builds the scene, and the
// display reads the profile on the first frame run after that.
struct TrackScene {
  test::TestEngine te;
  Entries entries;
  // Null until load() has run. It points into the scene held by `te`, so it must not be used
  // beyond this object's life.
  ExperienceManager* manager = nullptr;

  // The roster is made here, ahead of load(), so it already exists when the cards wake and look up
  // their unit type. The default of 14 types leaves ids 8 to 13 as the ones that have to be
  // unlocked.
  explicit TrackScene(Entries entryCards, int rosterSize = 14)
      : entries(std::move(entryCards)) {
    test::makeRoster(te.scene(), rosterSize);
  }

  /// Loads the scene with the profile as it stands (the display starts on the first frame).
  void load() {
    // Component fields refer to other objects by a path with a leading "@". The at() helper takes
    // the same path without it.
    const std::string track = "@/Canvas/Track";
    json entryObjects = json::array();
    // Filled in the same order as the entries, so index k is the entry for level k + 1: with {{1},
    // {8}}, type 8 sits at index 1 and belongs to level 2.
    json lvlBtns = json::array();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const std::string name = "Entry " + std::to_string(k);
      const std::string path = track + "/" + name;
      // Two lists are kept apart on purpose: `cards` becomes the entry's child objects, while
      // `cardRefs` holds the paths that xpLevel gets as its cards.
      json cards = json::array(), cardRefs = json::array();
      for (std::size_t j = 0; j < entries[k].size(); ++j) {
        const std::string card = "Card " + std::to_string(j);
        const std::string at = path + "/" + card;
        // The outline and the xpCard start disabled, so an outline found enabled later was
        // switched on by the walk and not by the scene.
        cards.push_back(named(card,
                              {{{"type", "Outline"}, {"enabled", false}},
                               {{"type", "Animator"}, {"controller", popController("Pop")}},
                               {{"type", "xpCard"}, {"enabled", false}, {"id", entries[k][j]},
                                {"cardNameText", at + "/Name"}, {"Lock", at + "/Lock"}, {"AvatarImg", at + "/Avatar"}}},
                              {named("Name", {{{"type", "Text"}}}), named("Avatar", {{{"type", "Image"}}}),
                               named("Lock", json::array())}));
        cardRefs.push_back(at);
      }
      // The hint is a child of the entry like the cards, but it is left out of `cardRefs`, so it
      // isn't handled as a card to unlock.
      cards.push_back(named("Hint", json::array()));
      entryObjects.push_back(named(name,
                                   {{{"type", "Outline"}, {"enabled", false}},
                                    {{"type", "Animator"}, {"controller", popController("Pop")}},
                                    {{"type", "xpLevel"}, {"enabled", false}, {"cards", cardRefs},
                                     {"hint", path + "/Hint"}}},
                                   cards));
      lvlBtns.push_back(path);
    }
    // The slider's maximum grows with the entries, 100 for each: three entries give 300, and level
    // 3 is then the end of the track. The scroll content is 2400 wide in a 600 wide view, which
    // leaves room to scroll sideways.
    json trackObject = named("Track", json::array(),
                             json::array({named("Unlocked", {{{"type", "Text"}}}),
                                          named("Slider", {{{"type", "Slider"},
                                                            {"maxValue", 100 * entries.size()},
                                                            {"wholeNumbers", true}}}),
                                          named("Scroll",
                                                {{{"type", "UiRect"}, {"sizeOffset", {600, 200}}},
                                                 {{"type", "ScrollView"}, {"content", track + "/Scroll/Content"},
                                                  {"vertical", false}}},
                                                {named("Content", {{{"type", "UiRect"},
                                                                    {"sizeOffset", {2400, 200}}}})})}));
    // The entries go directly under Track, beside the slider and the scroll view and not inside
    // its content. The paths built above and the entry() and card() helpers depend on this.
    for (json& e : entryObjects) trackObject["children"].push_back(e);
    // The panel starts closed, so panelOpen() turns true only once something opens it. The objects
    // below it stay asleep until then.
    trackObject["active"] = false;
    const std::string d = "@/Canvas/Display";
    // The bar starts empty with its outline off, so an outline seen after the first frame comes
    // from the running fill.
    json display = named("Display",
                         {{{"type", "Animator"}, {"controller", popController("zoom")}},
                          {{"type", "ExperienceManager"}, {"xpNeededText", d + "/Xp"}, {"xpLevelText", d + "/Level"},
                           {"xpFillBar", d + "/Bar"}, {"xpLevelText2", d + "/Caption"},
                           {"xpSlider", track + "/Slider"}, {"CardsUnlockedText", track + "/Unlocked"},
                           {"LvlBtns", lvlBtns}, {"XpRewardPanel", track}, {"xpScroll", track + "/Scroll"}}},
                         {named("Level", {{{"type", "Text"}}}), named("Caption", {{{"type", "Text"}}}),
                          named("Xp", {{{"type", "Text"}}}),
                          named("Bar", {{{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0}},
                                        {{"type", "Outline"}, {"enabled", false}}})});
    json scene = {{"objects", json::array({named("Canvas", {{{"type", "Canvas"}}}, {display, trackObject})})}};
    te.load(scene.dump());
    // Looked up only after the load, since the object doesn't exist before it.
    manager = te.scene().find("/Canvas/Display")->get<ExperienceManager>();
  }

  // The profile belongs to the engine and not to the scene, which is why tests can fill it before
  // load().
  ProfileStore& store() { return te.engine.profile(); }
  // The result is dereferenced without a check, so the path must exist. Tests also use it on the
  // track while that is still closed.
  SceneObject& at(const std::string& path) { return *te.scene().findByPath(path, true); }
  std::string text(const std::string& path) { return at(path).get<Text>()->text; }
  bool panelOpen() { return at("/Canvas/Track").isActive(); }
  float slider() { return at("/Canvas/Track/Slider").get<Slider>()->value; }
  SceneObject& entry(int k) { return at("/Canvas/Track/Entry " + std::to_string(k)); }
  SceneObject& card(int k, int j) { return at("/Canvas/Track/Entry " + std::to_string(k) + "/Card " + std::to_string(j)); }

  /// Runs frames until the walk has shown the unlocked count (at most `seconds`).
  bool runWalk(float seconds = 30.f) {
    // Counts 60 frames to a second, so the default 30 s is at most 1800 frames. The unlocked text
    // is created empty and is filled when the walk is done, which makes it the end signal. If the
    // text is already filled when this is called, it returns true after one frame.
    for (int f = 0; f < int(seconds * 60); ++f) {
      te.frames(1);
      if (!text("/Canvas/Track/Unlocked").empty()) return true;
    }
    return false;
  }
};

// Writes both keys, level and the experience held towards the next one. Call it before the first
// frame, when the display starts from these values.
void setProfile(ProfileStore& store, int level, int xp) {
  keys::xpLevel().write(store, level);
  keys::xp().write(store, xp);
}

// ---- Curve and carry-over -----------------------------------------------------------------------

TEST(ExperienceCurve, NeedsAHundredTimesTheLevelSquared) {
  // The last row checks the upper limit: 100 * 5000 * 5000 is 2,500,000,000, which doesn't fit an
  // int, so the need must stop at 2147483647 and not wrap to a negative number.
  const struct {
    int level, need;
  } rows[] = {{1, 100}, {2, 400}, {3, 900}, {4, 1600}, {10, 10000}, {5000, 2147483647}};
  for (const auto& r : rows) EXPECT_EQ(ExperienceManager::xpForLevel(r.level), r.need) << "level " << r.level;
}

TEST(ExperienceDisplay, AFreshProfileShowsLevelOneAndNoTrack) {
  TrackScene s(Entries{{1}, {8}});
  s.load();
  s.te.frames(1);
  EXPECT_EQ(s.text("/Canvas/Display/Level"), "1");
  EXPECT_EQ(s.text("/Canvas/Display/Caption"), "等级1");
  EXPECT_EQ(s.text("/Canvas/Display/Xp"), "0 / 100");
  EXPECT_TRUE(s.at("/Canvas/Display/Bar").get<Outline>()->enabled()) << "outlined while it fills";
  // Long enough to mean something: a level-up would come within 2 s and the track a second later,
  // so 4 s without a panel shows that neither happened.
  s.te.run(4.f);
  EXPECT_FALSE(s.panelOpen());
  EXPECT_FALSE(s.at("/Canvas/Display/Bar").get<Outline>()->enabled());
  EXPECT_FALSE(keys::xpLevel().present(s.store())) << "nothing written without a level-up";
}

TEST(ExperienceDisplay, ExactlyTheNeedGivesOneLevelAndOpensTheTrack) {
  TrackScene s(Entries{{1}, {8}, {9}});
  setProfile(s.store(), 1, 100);
  s.load();
  s.te.frames(1);
  EXPECT_EQ(s.text("/Canvas/Display/Xp"), "100 / 100");
  // At 60 frames a second, 100 frames take about 1.67 s, and with the 0.2 s the level-up falls
  // near 1.87 s. The track follows near 2.87 s, so it is still closed here and open after the next
  // 1.1 s.
  s.te.run(2.f);  // a full bar is 100 frames, then 0.2 s
  EXPECT_EQ(keys::xpLevel().read(s.store()), 2);
  EXPECT_EQ(keys::xp().read(s.store()), 0);
  EXPECT_EQ(s.text("/Canvas/Display/Level"), "2");
  EXPECT_EQ(s.text("/Canvas/Display/Caption"), "等级2");
  EXPECT_EQ(s.text("/Canvas/Display/Xp"), "0 / 400");
  EXPECT_FALSE(s.panelOpen()) << "the track opens a second after the level-up";
  s.te.run(1.1f);
  EXPECT_TRUE(s.panelOpen());
  ASSERT_TRUE(s.runWalk());
  // The walk stops at 100 times the level, here 2 * 100, although the slider could go on to 300.
  EXPECT_EQ(s.slider(), 200.f);
  EXPECT_EQ(keys::uCard(8).read(s.store()), 1) << "level 2's card";
  EXPECT_FALSE(keys::uCard(9).present(s.store()));
  // More than another bar run, so a second level-up taken from the same 100 points would show up
  // here.
  s.te.run(3.f);
  EXPECT_EQ(keys::xpLevel().read(s.store()), 2) << "one level, no more";
}

TEST(ExperienceDisplay, ALargeCreditIsTakenOneLevelPerBarRunAndTheTrackOpensAfterEach) {
  TrackScene s(Entries{{1}, {8}, {9}, {10}});
  // Level 1 takes 100 of the 550 and leaves 450; level 2 takes 400 and leaves 50, which is short
  // of the 900 that level 3 needs.
  setProfile(s.store(), 1, 550);
  s.load();
  s.te.run(2.f);
  EXPECT_EQ(keys::xpLevel().read(s.store()), 2);
  EXPECT_EQ(keys::xp().read(s.store()), 450);
  EXPECT_EQ(s.text("/Canvas/Display/Xp"), "450 / 400") << "the surplus waits for the next bar run";
  s.te.run(1.1f);
  ASSERT_TRUE(s.panelOpen()) << "after the first level-up";
  // Without closing it, the panel would still be open from the first level-up and the later check
  // couldn't tell that it was opened again.
  s.at("/Canvas/Track").setActive(false);  // the player closes it while the second bar runs
  s.te.run(1.f);
  EXPECT_EQ(keys::xpLevel().read(s.store()), 3);
  EXPECT_EQ(keys::xp().read(s.store()), 50);
  EXPECT_EQ(s.text("/Canvas/Display/Level"), "3");
  EXPECT_EQ(s.text("/Canvas/Display/Xp"), "50 / 900");
  EXPECT_FALSE(s.panelOpen());
  s.te.run(1.1f);
  EXPECT_TRUE(s.panelOpen()) << "after the second level-up";
  ASSERT_TRUE(s.runWalk());
  EXPECT_EQ(s.slider(), 300.f);
  s.te.run(3.f);
  EXPECT_EQ(keys::xpLevel().read(s.store()), 3) << "50 of 900 is not another level";
}

TEST(ExperienceDisplay, ExperienceCreditedWhileTheBarRunsIsKept) {
  TrackScene s(Entries{{1}, {8}});
  setProfile(s.store(), 1, 100);
  s.load();
  s.te.run(0.5f);
  // The bar is about 30 of its 100 frames in. The level-up must take its 100 from the stored 130
  // and leave 30; writing back a remainder worked out when the bar started would leave 0 and lose
  // the reward.
  keys::xp().add(s.store(), 30);  // a reward handed out while the bar fills
  s.te.run(1.5f);
  EXPECT_EQ(keys::xpLevel().read(s.store()), 2);
  EXPECT_EQ(keys::xp().read(s.store()), 30);
}

// ---- The track's walk ---------------------------------------------------------------------------

TEST(ExperienceTrack, AtLevelThreeTheWalkStopsAtThreeHundredAndUnlocksEveryCardUpToIt) {
  // Types 1 and 3 are among the always-available ones and the rest are locked at first. The walk
  // is expected to write the unlock key for both kinds.
  TrackScene s(Entries{{1, 8}, {9}, {10, 3}, {11}});
  // With no experience there is no level-up, so the track opens only through the direct call
  // below.
  setProfile(s.store(), 3, 0);
  s.load();
  s.te.frames(1);
  s.manager->OpenXpRewards();
  EXPECT_TRUE(s.panelOpen());
  ASSERT_TRUE(s.runWalk());
  EXPECT_EQ(s.slider(), 300.f);
  for (int id : {1, 8, 9, 10, 3}) EXPECT_EQ(keys::uCard(id).read(s.store()), 1) << "unit type " << id;
  EXPECT_FALSE(keys::uCard(11).present(s.store())) << "level 4's card stays locked";
  // The first figure adds one for each card on a reached level, 8 + 2 + 1 + 2 = 13; the second is
  // the roster size.
  EXPECT_EQ(s.text("/Canvas/Track/Unlocked"), "13 / 14") << "the 8 always-available types plus the five cards of levels 1 to 3";
  for (int k = 0; k < 4; ++k) {
    // Entry k stands for level k + 1, so level 3 reaches the entries 0 to 2.
    SCOPED_TRACE("entry " + std::to_string(k));
    const bool reached = k < 3;
    EXPECT_EQ(s.entry(k).get<Outline>()->enabled(), reached);
    EXPECT_EQ(s.entry(k).get<xpLevel>()->enabled(), reached);
    EXPECT_EQ(s.at(s.entry(k).path() + "/Hint").isActive(), !reached) << "the hint goes once the level is reached";
    const Outline& cardOutline = *s.card(k, 0).get<Outline>();
    EXPECT_EQ(cardOutline.enabled(), reached);
    if (reached) {
      EXPECT_EQ(cardOutline.effectColor, glm::vec4(0, 1, 0, 1)) << "green once unlocked";
    }
    EXPECT_EQ(s.at(s.card(k, 0).path() + "/Lock").isActive(), !reached);
  }
  EXPECT_GE(s.at("/Canvas/Track/Scroll").get<ScrollView>()->horizontalNormalizedPosition(), 0.5f - 1e-4f)
      << "scrolled to the last level reached: (300 - 100) / 400";
}

TEST(ExperienceTrack, CardsShowTheirUnitTypeFromTheRoster) {
  TrackScene s(Entries{{4}, {9}});
  s.load();
  // Opened directly, with no walk and no frame run afterwards: the cards have to fill in their
  // name and picture on waking, even though their xpCard component is disabled.
  s.at("/Canvas/Track").setActive(true);  // the cards wake with their panel
  EXPECT_EQ(s.text("/Canvas/Track/Entry 1/Card 0/Name"), "Unit 9");
  EXPECT_EQ(s.at("/Canvas/Track/Entry 1/Card 0/Avatar").get<Image>()->sprite, "unit9.png");
}

TEST(ExperienceTrack, OpeningItAgainWalksFromTheStartOnce) {
  TrackScene s(Entries{{1}, {8}, {9}});
  setProfile(s.store(), 2, 0);
  s.load();
  s.te.frames(1);
  s.manager->OpenXpRewards();
  s.te.run(1.f);
  // Called while the first walk is still under way. Both would move the same slider, so the new
  // one has to replace the old one and begin at 0.
  s.manager->OpenXpRewards();
  s.te.frames(1);
  EXPECT_LE(s.slider(), 2.f) << "the second opening starts over";
  ASSERT_TRUE(s.runWalk());
  EXPECT_EQ(s.slider(), 200.f);
  // Time for a leftover first walk to push the slider beyond 200, if it were still running.
  s.te.run(2.f);
  EXPECT_EQ(s.slider(), 200.f) << "no second walk runs on past the first";
}

TEST(ExperienceTrack, APlayerPastTheLastEntryGetsTheWholeTrackAndTheWalkEnds) {
  // The slider cannot go past its maximum; waiting for it to reach level 6 would never end.
  TrackScene s(Entries{{1}, {8}, {9}, {10}});
  // Level 6 would put the stop at 600, but four entries end the slider at 400.
  setProfile(s.store(), 6, 0);
  s.load();
  s.te.frames(1);
  s.manager->OpenXpRewards();
  ASSERT_TRUE(s.runWalk()) << "the walk ends at the end of the track";
  EXPECT_EQ(s.slider(), 400.f);
  for (int id : {8, 9, 10}) EXPECT_EQ(keys::uCard(id).read(s.store()), 1) << "unit type " << id;
  // 8 always-available types plus the four cards on the track.
  EXPECT_EQ(s.text("/Canvas/Track/Unlocked"), "12 / 14");
}

// ---- As shipped ---------------------------------------------------------------------------------

TEST(ExperienceShipped, TheMainMenuShowsTheLevelAndItsTrackReachesEveryLockedUnitType) {
  test::MenuScenes m;
  m.profile().setInt("firstTimeReward", 1);  // no daily-reward panel over the menu
  m.enter(test::kMainMenuScene);
  m.frames(1);
  EXPECT_EQ(m.text("/Canvas/Experience/Badge/Level"), "1");
  EXPECT_EQ(m.text("/Canvas/Experience/Level caption"), "等级1");
  EXPECT_EQ(m.text("/Canvas/Experience/Bar back/Xp text"), "0 / 100");

  // Every locked unit type is on some level of the track, each on one level only.
  const ExperienceManager& manager = *m.at("/Canvas/Experience").get<ExperienceManager>();
  ASSERT_FALSE(manager.LvlBtns.empty());
  const Slider& slider = *m.at("/Canvas/Xp rewards/Box/Scroll/Viewport/Content/Slider").get<Slider>();
  EXPECT_EQ(slider.maxValue, 100.f * float(manager.LvlBtns.size()));
  ASSERT_NE(GameCharacters::instance, nullptr) << "the main menu places a copy of the roster";
  const int rosterSize = GameCharacters::instance->count();
  // Holds the level on which each type was found, counted from 1, so 0 can mean not found yet.
  std::vector<int> levelOf(std::size_t(rosterSize), 0);
  for (std::size_t k = 0; k < manager.LvlBtns.size(); ++k) {
    ASSERT_TRUE(manager.LvlBtns[k]);
    for (const auto& card : manager.LvlBtns[k]->get<xpLevel>()->cards) {
      const int id = card->get<xpCard>()->id;
      // Stops the test before the id is used as an index into `levelOf`, which has one place per
      // roster type.
      ASSERT_LT(id, rosterSize);
      // Checked before the level is stored, so a type listed a second time is caught at its second
      // card.
      EXPECT_EQ(levelOf[std::size_t(id)], 0) << "unit type " << id << " is on two levels";
      levelOf[std::size_t(id)] = int(k) + 1;
      EXPECT_EQ(m.text(card->path() + "/Name"), GameCharacters::instance->templateStats(id)->Name);
    }
  }
  // Starts after the always-unlocked types, since those need no card on the track.
  for (int id = keys::kAlwaysUnlockedUnitTypes; id < rosterSize; ++id)
    EXPECT_GT(levelOf[std::size_t(id)], 0) << "unit type " << id << " cannot be unlocked on the track";

  // The level rewards button walks the track; at the top level every type is unlocked and counted.
  m.profile().setInt("XpLevel", int(manager.LvlBtns.size()));
  // The display has already started with level 1, so it is told to read the profile again after
  // the level was written behind its back.
  m.at("/Canvas/Experience").get<ExperienceManager>()->ChekXp();
  m.click("Level rewards button");
  ASSERT_TRUE(m.shown("/Canvas/Xp rewards"));
  // Waits for the same end signal as runWalk(), the unlocked text being filled, but for up to 3600
  // frames, a minute at 60 a second, as the shipped track may be longer than the small ones above.
  for (int f = 0; f < 60 * 60 && m.text("/Canvas/Xp rewards/Box/Unlocked").empty(); ++f) m.frames(1);
  EXPECT_EQ(m.text("/Canvas/Xp rewards/Box/Unlocked"), std::to_string(rosterSize) + " / " + std::to_string(rosterSize));
  // Looks at the profile itself, so a correct count in the text isn't enough: each locked type
  // must really have been stored as unlocked.
  for (int id = keys::kAlwaysUnlockedUnitTypes; id < rosterSize; ++id)
    EXPECT_TRUE(keys::isUnitTypeUnlocked(m.profile(), id)) << "unit type " << id;
  m.click("Xp rewards close");
  EXPECT_FALSE(m.shown("/Canvas/Xp rewards"));
}

}  // namespace
}  // namespace cb
