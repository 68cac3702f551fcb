// The statistics page as the main menu ships it: a fresh profile's page, the rank table's
// borders, the figures and their formats, the avatar choice, the name change typed into its
// field (Chinese included), and what each battle adds to the figures and the rating.

#include <string>

#include <gtest/gtest.h>

#include "frontend/MenuTestSupport.h"
#include "platform/input/Input.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "progression/BattleRecord.h"
#include "progression/ProfileKeys.h"
#include "progression/StatsManager.h"

namespace cb {
namespace {

// Plays the menu scene against a stored profile and reads back texts, sprites, colours and
// visibility by object path. Most page tests write profile values first, then enter the menu and
// click the player card, because the card is already filled when the scene opens. The name and
// avatar tests go the other way and click the page, then read the profile. The battle tests feed
// records into the profile and check the running totals, first without a scene and then through
// the page. The profile is the only link between battles and page.
const std::string kPage = "/Canvas/Statistics/StatsBox";
const std::string kBox = kPage + "/Box";
const std::string kCard = "/Canvas/Player card";
const std::string kFigures = kBox + "/Figures";

struct Menu : test::MenuScenes {
  // The flag is stored in the constructor, so it is in the profile before any test enters the
  // menu.
  Menu() { profile().setInt("firstTimeReward", 1); }
  // Can be called again in one test: the scene is entered anew over the same profile, which is how
  // a later visit to the menu is played.
  void open() {
    enter(test::kMainMenuScene);
    frames(2);
  }
  // ASSERT_TRUE needs a void function and returns from this helper only; the calling test goes on
  // with its own checks.
  void openPage() {
    click(kCard);
    ASSERT_TRUE(shown(kPage));
  }
  // The field is the name of an object under Figures, whose child Value holds the text.
  std::string figure(const char* field) { return text(kFigures + "/" + field + "/Value"); }
  std::string sprite(const std::string& path) { return at(path).get<Image>()->sprite; }
  glm::vec4 colour(const std::string& path) { return at(path).get<Image>()->color; }
};

TEST(StatisticsPage, AFreshProfileShowsTheStartingFigures) {
  Menu m;
  m.open();
  EXPECT_EQ(m.text(kCard + "/Rank"), "无排名") << "the card is filled as the menu opens";
  m.openPage();
  EXPECT_EQ(m.sprite(kBox + "/Avatar frame/Avatar"), "avatars/knight");
  EXPECT_EQ(m.sprite(kCard + "/Avatar"), "avatars/knight");
  EXPECT_EQ(m.text(kBox + "/Name"), "");
  EXPECT_EQ(m.text(kCard + "/Name"), "");
  EXPECT_EQ(m.text(kBox + "/Rank/Rank"), "排名: 无排名");
  EXPECT_EQ(m.text(kBox + "/Rank/Rating"), "评分: 0");
  EXPECT_EQ(m.sprite(kBox + "/Rank/Badge"), "ranks/none");
  EXPECT_EQ(m.figure("levelsCompletedText"), "0");
  EXPECT_EQ(m.figure("mostKillsText"), "0");
  EXPECT_EQ(m.figure("totalKillsText"), "0");
  EXPECT_EQ(m.figure("roundsPlayedText"), "0");
  EXPECT_EQ(m.figure("KDAText"), "0.00");
  // With no play time stored the page shows ten seconds rather than zero, the same text timeText
  // gives for -5.
  EXPECT_EQ(m.figure("timePlayedText"), "0 : 00 : 10");
  EXPECT_EQ(m.colour(kBox + "/Avatars/Avatar 1"), glm::vec4(1.f, 0.92f, 0.016f, 1.f)) << "avatar 0 framed";
  EXPECT_EQ(m.colour(kBox + "/Avatars/Avatar 2"), glm::vec4(1.f));
  m.click(kBox + "/Statistics close");
  EXPECT_FALSE(m.shown(kPage));
}

TEST(StatisticsPage, TheRankFollowsTheRatingTable) {
  struct Case {
    int rating;
    const char* name;
    int badge;
  };
  // Each border is tried from both sides: 999 and 1000, 1999 and 2000, 3499 and 3500. The last
  // band has no upper end, so 90000 gives the same result as 3500, and a negative rating gives the
  // same as 0.
  const Case cases[] = {{-40, "无排名", 0}, {0, "无排名", 0},   {999, "无排名", 0}, {1000, "青铜", 1},
                        {1999, "青铜", 1},  {2000, "白银", 2}, {3499, "白银", 2},  {3500, "", 3},
                        {90000, "", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rating);
    const StatsManager::Rank r = StatsManager::rankFor(c.rating);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.badge, c.badge);
  }
  Menu m;
  keys::rankings().write(m.profile(), 1000);
  m.open();
  m.openPage();
  EXPECT_EQ(m.text(kBox + "/Rank/Rank"), "排名: 青铜");
  EXPECT_EQ(m.text(kBox + "/Rank/Rating"), "评分: 1000");
  EXPECT_EQ(m.text(kCard + "/Rank"), "青铜");
  EXPECT_EQ(m.sprite(kBox + "/Rank/Badge"), "ranks/bronze");
}

TEST(StatisticsPage, FiguresAndTheirFormats) {
  Menu m;
  ProfileStore& p = m.profile();
  keys::totalKills().write(p, 7);
  keys::roundsPlayed().write(p, 2);
  keys::mostKills().write(p, 5);
  keys::totalTime().write(p, 3725);
  // The page shows one less than the stored value: 4 here reads as 3 completed levels below.
  keys::ulevels(keys::UnlockedLevelsReader::Statistics).write(p, 4);
  m.open();
  m.openPage();
  // 7 kills in 2 battles is cut to 3 before the two decimals are added, so the text is 3.00 and
  // not 3.50.
  EXPECT_EQ(m.figure("KDAText"), "3.00") << "whole kills per battle";
  // 3725 seconds are 1 * 3600 + 2 * 60 + 5. Minutes and seconds are padded to two digits, hours
  // are not.
  EXPECT_EQ(m.figure("timePlayedText"), "1 : 02 : 05");
  EXPECT_EQ(m.figure("levelsCompletedText"), "3");
  EXPECT_EQ(m.figure("mostKillsText"), "5");
  EXPECT_EQ(m.figure("totalKillsText"), "7");
  EXPECT_EQ(m.figure("roundsPlayedText"), "2");

  // Zero battles must not reach the division.
  EXPECT_EQ(StatsManager::killsPerBattleText(7, 0), "0.00") << "kills without battles";
  EXPECT_EQ(StatsManager::killsPerBattleText(0, 3), "0.00");
  EXPECT_EQ(StatsManager::timeText(59), "0 : 00 : 59");
  // Hours simply grow past one digit.
  EXPECT_EQ(StatsManager::timeText(36000), "10 : 00 : 00");
  EXPECT_EQ(StatsManager::timeText(-5), "0 : 00 : 10");
}

TEST(StatisticsPage, TheAvatarChoiceIsFramedShownAndKept) {
  Menu m;
  m.open();
  m.openPage();
  m.click(kBox + "/Avatars/Avatar 3");
  // The objects are numbered from 1 and the stored choice from 0, so Avatar 3 is stored as 2.
  EXPECT_EQ(keys::selectedAvatar().read(m.profile()), 2);
  EXPECT_EQ(m.colour(kBox + "/Avatars/Avatar 3"), glm::vec4(1.f, 0.92f, 0.016f, 1.f));
  // The old frame has to go as the new one appears, or two avatars would look chosen.
  EXPECT_EQ(m.colour(kBox + "/Avatars/Avatar 1"), glm::vec4(1.f));
  EXPECT_EQ(m.sprite(kBox + "/Avatar frame/Avatar"), "avatars/wizard");
  EXPECT_EQ(m.sprite(kCard + "/Avatar"), "avatars/wizard");
  m.open();
  EXPECT_EQ(m.sprite(kCard + "/Avatar"), "avatars/wizard") << "the next visit";

  // A stored choice the page has no picture for shows the first avatar.
  keys::selectedAvatar().write(m.profile(), 40);
  m.open();
  EXPECT_EQ(m.sprite(kCard + "/Avatar"), "avatars/knight");
}

TEST(StatisticsPage, TheNameIsTypedIntoItsFieldAndSaved) {
  Menu m;
  keys::playerName().write(m.profile(), "Bob");
  m.open();
  m.openPage();
  EXPECT_EQ(m.text(kBox + "/Name"), "Bob");
  m.click(kBox + "/Change name button");
  const std::string change = kPage + "/Change name box";
  ASSERT_TRUE(m.shown(change));
  // The reference points into the loaded scene, so the test does not enter the menu again after
  // taking it.
  InputField& field = *m.at(change + "/Box/Field").get<InputField>();
  EXPECT_EQ(field.text, "Bob");
  m.click(change + "/Box/Field");
  ASSERT_TRUE(field.isFocused());
  Input& input = m.engine.system<Input>();
  // The field starts with the stored name, so three backspaces remove the three letters of Bob
  // before the new name is typed. The Chinese characters check that the field takes more than
  // ASCII.
  input.feedText("\b\b\b骑士 Arthur");
  // The typed text reaches the field when the next frame runs.
  m.frames(1);
  EXPECT_EQ(field.text, "骑士 Arthur");
  m.click(change + "/Box/Save name button");
  EXPECT_FALSE(m.shown(change));
  EXPECT_EQ(keys::playerName().read(m.profile()), "骑士 Arthur");
  EXPECT_EQ(m.text(kBox + "/Name"), "骑士 Arthur");
  EXPECT_EQ(m.text(kCard + "/Name"), "骑士 Arthur");

  // Cancelled: the stored name stays.
  m.click(kBox + "/Change name button");
  m.click(change + "/Box/Field");
  // The X is typed so that there is a change to throw away; without it, a cancel that saved would
  // go unnoticed.
  input.feedText("X");
  m.frames(1);
  m.click(change + "/Box/Cancel name button");
  EXPECT_EQ(keys::playerName().read(m.profile()), "骑士 Arthur");
}

// ---- What a battle adds -------------------------------------------------------------------------

TEST(BattleStatistics, EachBattleAddsToTheFiguresAndMovesTheRating) {
  test::TestEngine te;
  ProfileStore& p = te.engine.profile();
  struct Step {
    BattleRecord battle;
    int rounds, kills, most, seconds, rating;
  };
  // The rows build on each other: each expects the totals after all battles so far. Seconds lose
  // their fraction at every battle, 42 + 100 + 61 + 0 = 203, while the unrounded times would add
  // up to 204.4. A victory adds 40 to the rating and a defeat takes 20.
  const Step steps[] = {
      {{false, 3, 42.7}, 1, 3, 3, 42, 0},     // a defeat at 0 stays at 0
      {{true, 9, 100.2}, 2, 12, 9, 142, 40},
      {{true, 4, 61.0}, 3, 16, 9, 203, 80},   // fewer kills than the best leaves the best
      {{false, 0, 0.5}, 4, 16, 9, 203, 60},
  };
  for (const Step& s : steps) {
    recordBattle(p, s.battle);
    EXPECT_EQ(keys::roundsPlayed().read(p), s.rounds);
    EXPECT_EQ(keys::totalKills().read(p), s.kills);
    EXPECT_EQ(keys::mostKills().read(p), s.most);
    EXPECT_EQ(keys::totalTime().read(p), s.seconds);
    EXPECT_EQ(keys::rankings().read(p), s.rating);
  }
  // 10 - 20 would be -10; the rating stops at 0.
  EXPECT_EQ(ratingAfter(10, false), 0);
  EXPECT_EQ(ratingAfter(-50, true), kRatingPerVictory) << "a stored negative rating counts as 0";
  // Adding 40 here would pass the largest 32-bit int, so the result stays at that limit instead of
  // wrapping to a negative rating.
  EXPECT_EQ(ratingAfter(2147483640, true), 2147483647);
}

TEST(BattleStatistics, ThePageReadsWhatTheBattlesWrote) {
  Menu m;
  // Thirty victories with 10 to 39 kills and 90 seconds each; the defeat after them must leave the
  // best of 39 alone.
  for (int k = 0; k < 30; ++k) recordBattle(m.profile(), {true, 10 + k, 90});
  recordBattle(m.profile(), {false, 2, 30});
  m.open();
  m.openPage();
  EXPECT_EQ(m.figure("roundsPlayedText"), "31");
  // 300 + 435 + 2 = 737 kills.
  EXPECT_EQ(m.figure("totalKillsText"), std::to_string(30 * 10 + 29 * 30 / 2 + 2));
  EXPECT_EQ(m.figure("mostKillsText"), "39");
  // 30 * 90 + 30 = 2730 seconds, which is 45 minutes and 30 seconds.
  EXPECT_EQ(m.figure("timePlayedText"), "0 : 45 : 30");
  // 30 * 40 - 20 = 1180, past the 1000 where the first named rank begins.
  EXPECT_EQ(m.text(kBox + "/Rank/Rating"), "评分: 1180");
  EXPECT_EQ(m.text(kBox + "/Rank/Rank"), "排名: 青铜") << "thirty wins climb a rank";
}

}  // namespace
}  // namespace cb
