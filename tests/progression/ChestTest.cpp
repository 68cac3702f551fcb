// Chests as the main menu ships them: the chest panel's rewards one after the other (card draws
// of available unit types only, the card and coin ranges by chest size, the position texts, the
// coins credited once on OK and twice when doubled, doubled cards), the victory chest's wins, the
// free chest's countdown and opening, and the bonus chest's taps, refill and one video offer.

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "frontend/MenuTestSupport.h"
#include "platform/core/Random.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "progression/BaoXiang.h"
#include "progression/CardChest.h"
#include "progression/FreeChest.h"
#include "progression/ProfileKeys.h"
#include "progression/StatsManager.h"
#include "progression/VictoryChest.h"

namespace cb {
namespace {

using keys::Clock;

// ---- The shipped main menu ----------------------------------------------------------------------

struct Menu : test::MenuScenes {
  // The scene is not loaded here but in open(), so a test can still write profile values the menu
  // should find when it starts.
  explicit Menu(unsigned seed = 1) : MenuScenes(seed) {
    profile().setInt("firstTimeReward", 1);  // no daily-reward panel over the chests
  }
  void open() {
    enter(test::kMainMenuScene);
    frames(2);
  }
  bool interactable(const std::string& path) { return at(path).get<Button>()->interactable; }
  /// Runs frames until the element at `path` shows, at most `seconds`.
  bool waitFor(const std::string& path, float seconds = 20.f) {
    // The limit is turned into a number of frames, so an element that never shows ends the wait
    // with false instead of hanging. An element already on show returns true without running a
    // frame.
    for (int f = 0; f < int(seconds / test::kFrame) && !shown(path); ++f) frames(1);
    return shown(path);
  }
  int coins() { return keys::coins(keys::CoinsReader::Other).read(profile()); }
};

const std::string kPanel = "/Canvas/Victory chest panel";
const std::string kBox = kPanel + "/Box";

/// What one reward of a chest showed.
struct Shown {
  std::string position;
  bool card = false;
  // cardId is copied from the chest for a coin reward too, so it carries meaning only while card
  // is true.
  int cardId = 0, amount = 0;  // cards or coins
  std::string okText;
};

/// Waits for the reward on show to finish counting and reads it.
Shown readReward(Menu& m, const std::string& panel) {
  Shown s;
  // The OK button marks the end of the count. After doubling, the Next button stands in its place,
  // so this wait works again only once Next has been pressed. A failed wait is recorded and the
  // reading goes on.
  EXPECT_TRUE(m.waitFor(panel + "/Box/OK button")) << "the reward finished counting";
  const CardChest& chest = *m.at(panel).get<CardChest>();
  s.position = m.text(panel + "/Box/Position");
  s.card = m.shown(panel + "/Box/CharacterCard");
  s.cardId = chest.cardId;
  // The chest keeps the two amounts in separate fields. Whether the card picture is on show
  // decides which one belongs to this reward, and the counter check below confirms the choice.
  s.amount = s.card ? chest.numCards : chest.Cashtogive;
  s.okText = m.text(panel + "/Box/OK button/Text");
  EXPECT_EQ(m.text(panel + "/Box/Counter"), std::to_string(s.amount)) << "the counter ends on the amount";
  return s;
}

/// Opens the victory chest panel with chest size `size` and takes every reward with OK.
std::vector<Shown> openChest(Menu& m, int size) {
  // The size goes in before the panel is activated, so that the first reward and its position text
  // are already worked out from it.
  m.at(kPanel).get<CardChest>()->Chesttype = size;
  m.at(kPanel).setActive(true);
  std::vector<Shown> rewards;
  // A chest of size n hands out n card rewards and then the coins, so size 2 takes three passes.
  // One pass fewer would leave the panel open and the coins uncredited.
  for (int k = 0; k <= size; ++k) {
    rewards.push_back(readReward(m, kPanel));
    m.click(kBox + "/OK button");
  }
  // The last OK starts a credit that takes some time, and the panel stays up until it is done. The
  // 300 frames bound that wait.
  for (int f = 0; f < 300 && m.shown(kPanel); ++f) m.frames(1);
  EXPECT_FALSE(m.shown(kPanel)) << "the panel closes once the coins are credited";
  return rewards;
}

TEST(ChestPanel, GivesItsSizeInCardRewardsThenCoinsWithTheRangesAndPositions) {
  // Sizes 1 to 3 share their tail: a larger chest puts further card rewards in front, so {20, 98}
  // comes last before the coins in each of them. The upper bounds are one below those of
  // CardChest::cardRange, which gives 20 and 99 for this reward, because its high end is not
  // drawn.
  struct Case {
    int size;
    std::vector<std::pair<int, int>> cardRanges;  // [low, high] shown, in order
    std::pair<int, int> coins;                    // [low, high], in tens
  };
  const Case cases[] = {
      {0, {}, {50, 240}},
      {1, {{20, 98}}, {100, 490}},
      {2, {{30, 498}, {20, 98}}, {100, 490}},
      {3, {{1, 48}, {30, 498}, {20, 98}}, {100, 490}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chest size " + std::to_string(c.size));
    // Each seed gets a menu and profile of its own, so the ranges are tried against different
    // draws and no cards or coins carry over.
    for (unsigned seed : {1u, 2u}) {
      Menu m(seed);
      m.open();
      const ProfileStore& store = m.profile();
      const int before = m.coins();
      const std::vector<Shown> rewards = openChest(m, c.size);
      ASSERT_EQ(rewards.size(), std::size_t(c.size + 1));
      // Amounts are summed by unit type because two card rewards of one chest may draw the same
      // type. Draws of 30 and 20 cards for one type must end as 51 stored, not as two separate
      // checks of 31 and 21.
      std::map<int, int> cards;
      for (std::size_t k = 0; k < rewards.size(); ++k) {
        const Shown& r = rewards[k];
        EXPECT_EQ(r.position, std::to_string(k + 1) + " / " + std::to_string(c.size + 1));
        if (k < c.cardRanges.size()) {
          EXPECT_TRUE(r.card);
          EXPECT_GE(r.amount, c.cardRanges[k].first);
          EXPECT_LE(r.amount, c.cardRanges[k].second);
          EXPECT_EQ(r.okText, "下一个");
          cards[r.cardId] += r.amount;
        } else {
          EXPECT_FALSE(r.card) << "the last reward is the coins";
          EXPECT_GE(r.amount, c.coins.first);
          EXPECT_LE(r.amount, c.coins.second);
          EXPECT_EQ(r.amount % 10, 0);
          EXPECT_EQ(r.okText, "确认");
          EXPECT_EQ(m.text(kBox + "/Double button/Text"), "双倍领取");
          // By now the whole chest has been taken and its panel closed, so this compares the final
          // balance. A second credit of the same draw would show here as twice the amount.
          EXPECT_EQ(m.coins(), before + r.amount) << "credited once, on OK";
        }
      }
      // A type starts out with 1 card on a fresh profile, hence the 1 added to the drawn sum.
      for (const auto& [id, n] : cards) EXPECT_EQ(keys::cardsFound(id).read(store), 1 + n) << "unit type " << id;
    }
  }
}

TEST(ChestPanel, CoinsAreCreditedWhenTheyAreTakenAndTheChestOpensAgainFromTheStart) {
  Menu m;
  m.open();
  // Size 0 has no card rewards, so the coins come up at once and are the chest's whole content.
  m.at(kPanel).get<CardChest>()->Chesttype = 0;
  m.at(kPanel).setActive(true);
  const Shown coins = readReward(m, kPanel);
  EXPECT_EQ(m.coins(), 0) << "nothing before OK";
  m.click(kBox + "/OK button");
  EXPECT_FALSE(m.shown(kBox + "/OK button")) << "no second press while the credit runs";
  EXPECT_FALSE(m.shown(kBox + "/Double button"));
  // The credit is not finished when OK is pressed. Two seconds let it complete before the balance
  // and the menu's label are read.
  m.run(2.f);
  EXPECT_EQ(m.coins(), coins.amount);
  EXPECT_EQ(m.text("/Canvas/Coins/Coin text"), std::to_string(coins.amount)) << "the menu shows the new balance";
  // The size is left at 0 from the first opening. A position that was not reset would not read \"1
  // / 1\" here.
  m.at(kPanel).setActive(true);
  EXPECT_EQ(readReward(m, kPanel).position, "1 / 1") << "the next opening starts again";
}

TEST(ChestPanel, DoublingTheCoinsCreditsTwiceTheDrawnAmount) {
  Menu m;
  m.open();
  // A balance that is not zero tells adding from overwriting: a draw of 120 must end at 1240,
  // while a chest that stored its amount outright would leave 240.
  m.profile().setInt("Coins", 1000);
  m.at(kPanel).get<CardChest>()->Chesttype = 0;
  m.at(kPanel).setActive(true);
  const Shown coins = readReward(m, kPanel);
  m.click(kBox + "/Double button");  // no ad manager in this run: the video counts as watched
  m.run(2.f);
  EXPECT_FALSE(m.shown(kPanel));
  EXPECT_EQ(m.coins(), 1000 + 2 * coins.amount);
}

TEST(ChestPanel, DoublingACardRewardGivesTwiceTheDrawnCardsThenOnlyTheNextButton) {
  Menu m;
  m.open();
  m.at(kPanel).get<CardChest>()->Chesttype = 1;
  m.at(kPanel).setActive(true);
  const Shown first = readReward(m, kPanel);
  ASSERT_TRUE(first.card);
  // No button has been pressed yet, so this shows that cards are stored by the time their count
  // ends, unlike coins, which wait for OK. Doubling then adds the drawn amount once more: a draw
  // of 30 takes the store from 31 to 61.
  const int stored = keys::cardsFound(first.cardId).read(m.profile());
  EXPECT_EQ(stored, 1 + first.amount);
  m.click(kBox + "/Double button");
  ASSERT_TRUE(m.waitFor(kBox + "/Next button"));
  EXPECT_FALSE(m.shown(kBox + "/OK button"));
  EXPECT_FALSE(m.shown(kBox + "/Double button")) << "a reward doubles once";
  EXPECT_EQ(keys::cardsFound(first.cardId).read(m.profile()), 1 + 2 * first.amount);
  EXPECT_EQ(m.text(kBox + "/Counter"), std::to_string(2 * first.amount));
  // The card's label shows the stored total, including the starting card, while the counter above
  // shows just the reward. A draw of 30 reads \"61/10\" here and \"60\" there.
  EXPECT_EQ(m.text(kBox + "/CharacterCard/Needed"), std::to_string(1 + 2 * first.amount) + "/10");
  m.click(kBox + "/Next button");
  // Reading the second reward also proves that OK is back, since readReward waits for it. Doubling
  // the first reward replaces the button for that reward alone.
  const Shown second = readReward(m, kPanel);
  EXPECT_EQ(second.position, "2 / 2");
  EXPECT_FALSE(second.card);
}

TEST(ChestPanel, CardDrawsNeverGiveALockedUnitType) {
  // The draw needs only a profile and a roster size, so a bare engine does without the menu. The
  // fixed seed makes the 2000 draws repeatable.
  test::TestEngine te(7);
  ProfileStore& store = te.engine.profile();
  keys::uCard(10).write(store, keys::kFlagSet);  // of the locked types 8 to 11 only 10 is unlocked
  std::map<int, int> drawn;
  for (int k = 0; k < 2000; ++k) ++drawn[CardChest::drawCardType(store, 12)];
  for (const auto& [id, n] : drawn) EXPECT_TRUE(id < 8 || id == 10) << "drew locked unit type " << id;
  // Nine is the eight types 0 to 7 plus type 10. The loop above rules out locked types, and this
  // count rules out an available type being left out.
  EXPECT_EQ(drawn.size(), 9u) << "every available type comes up";
  EXPECT_EQ(CardChest::drawCardType(store, 0), 0) << "no roster: unit type 0, without a draw";
}

TEST(ChestPanel, PositionTextsAndRanges) {
  // The second argument counts the rewards still to come, the current one included, and runs down
  // from size + 1 to 1. For size 2 the total is 3, so 3 left is position 3 - 3 + 1 = 1 and 1 left
  // is position 3.
  EXPECT_EQ(CardChest::positionText(2, 3), "1 / 3");
  EXPECT_EQ(CardChest::positionText(2, 2), "2 / 3");
  EXPECT_EQ(CardChest::positionText(2, 1), "3 / 3");
  EXPECT_EQ(CardChest::cardRange(2), std::make_pair(20, 99));
  EXPECT_EQ(CardChest::cardRange(3), std::make_pair(30, 499));
  // Every count tried above 3 falls into the small range: this 7 gives the same bounds as the
  // first reward of a size 3 chest, which has 4 left.
  EXPECT_EQ(CardChest::cardRange(7), std::make_pair(1, 49));
  EXPECT_FALSE(CardChest::coinRange(3).has_value()) << "larger chests keep the scene's coins";
}

// ---- Victory chest ------------------------------------------------------------------------------

const std::string kVictory = "/Canvas/Victory chest";

TEST(VictoryChestButton, FillsTowardTheWinsAndOpensOnlyWhenThereAreEnough) {
  struct Case {
    int stored;
    const char* text;
    float bar;
    bool ready;
  };
  // Counts outside 0 to 5 are limited for display alone: 9 shows a full bar and -3 an empty one.
  // Four wins fill 4 / 5 = 0.8 of the bar.
  const Case cases[] = {
      {0, "0 / 5", 0.f, false}, {4, "4 / 5", 0.8f, false}, {5, "5 / 5", 1.f, true}, {9, "5 / 5", 1.f, true},
      {-3, "0 / 5", 0.f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Menu m;
    // Zero is not written, so that case runs on a profile without the key and covers a first
    // start.
    if (c.stored != 0) keys::victoryChests().write(m.profile(), c.stored);
    m.open();
    m.run(2.f);
    EXPECT_EQ(m.text(kVictory + "/Bar back/Progress"), c.text);
    EXPECT_NEAR(m.fill(kVictory + "/Bar back/Bar"), c.bar, 1e-5);
    EXPECT_EQ(m.interactable(kVictory + "/Chest button"), c.ready);
    m.click(kVictory + "/Chest button");
    EXPECT_EQ(m.shown(kPanel), c.ready);
    if (c.ready) {
      // Opening clears the count instead of taking off five: 9 stored wins leave 0, not 4.
      EXPECT_EQ(keys::victoryChests().read(m.profile()), 0) << "opening starts the count again";
      EXPECT_FALSE(m.interactable(kVictory + "/Chest button"));
      EXPECT_EQ(m.text(kVictory + "/Bar back/Progress"), "0 / 5");
      EXPECT_EQ(m.at(kPanel).get<CardChest>()->Chesttype, 2) << "the victory chest is the big one";
    } else {
      // A press on a chest that is not ready must leave the stored value alone, and the display
      // limit must not be written back: -3 stays -3.
      EXPECT_EQ(keys::victoryChests().read(m.profile()), c.stored);
    }
  }
}

// ---- Free chest ---------------------------------------------------------------------------------

Clock::time_point g_now;
// The chest calls its time source without arguments, so the settable time has to live outside the
// function, in g_now.
Clock::time_point fakeNow() { return g_now; }

// Declare this before the menu, so the chest reads the fixed time from its first frame. The
// destructor puts the real clock back, because timeSource is shared by all tests of the process.
struct FixedClock {
  FixedClock() {
    g_now = *keys::parseRewardTime("2024/06/15 12:00:00");
    FreeChest::timeSource = &fakeNow;
  }
  ~FixedClock() { FreeChest::timeSource = &Clock::now; }
};

const std::string kFree = "/Canvas/Free chest";

TEST(FreeChestButton, CountsDownFromTheLastOpeningAndLightsUpWhenReady) {
  FixedClock clock;
  Menu m;
  // Opened 3 h 59 min 30 s ago with a wait of 4 h leaves 30 s. Running frames does not move g_now,
  // so the texts below can be compared exactly.
  const auto opened = g_now - (std::chrono::hours(3) + std::chrono::minutes(59) + std::chrono::seconds(30));
  keys::writeLastChestOpened(m.profile(), keys::localTicks(opened));
  m.open();
  const FreeChest& chest = *m.at(kFree).get<FreeChest>();
  // The field is in milliseconds. 14,400,000 is a whole number below 2^24, so a float holds it
  // exactly and the plain comparison is sound.
  EXPECT_EQ(chest.TimeToOpen, 4 * 3600 * 1000.f) << "the shipped chest opens every four hours";
  m.frames(1);
  EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "0h 00m 30s");
  EXPECT_FALSE(m.interactable(kFree + "/Chest button"));
  EXPECT_FALSE(m.shown(kFree + "/Chest button/Ready"));
  EXPECT_FALSE(m.at(kFree + "/Chest button/Chest").get<Outline>()->enabled());
  m.click(kFree + "/Chest button");
  EXPECT_FALSE(m.shown("/Canvas/Free chest panel")) << "not before its time";

  g_now += std::chrono::seconds(29);
  m.frames(1);
  EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "0h 00m 01s");
  // The two seconds go one past the end of the wait: 1 s was left, so 4 h and 1 s have now passed
  // since the last opening.
  g_now += std::chrono::seconds(2);
  m.frames(1);
  EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "解锁免费箱子");
  EXPECT_TRUE(m.interactable(kFree + "/Chest button"));
  EXPECT_TRUE(m.shown(kFree + "/Chest button/Ready"));
  EXPECT_TRUE(m.at(kFree + "/Chest button/Chest").get<Outline>()->enabled());

  m.click(kFree + "/Chest button");
  EXPECT_TRUE(m.shown("/Canvas/Free chest panel"));
  // The opening stamps the current time, which is what locks the button again and starts the next
  // count at the full four hours.
  EXPECT_EQ(keys::readLastChestOpened(m.profile()), keys::localTicks(g_now));
  EXPECT_FALSE(m.interactable(kFree + "/Chest button"));
  m.frames(1);
  EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "4h 00m 00s");
}

TEST(FreeChestButton, AFreshOrUnreadableStampIsReadyAndAStampAheadWaitsOneFullTime) {
  FixedClock clock;
  for (const char* stored : {"", "none", "-5"}) {
    SCOPED_TRACE(stored);
    Menu m;
    // An entry without characters is not written, so the key stays absent for it. The other
    // entries put text in the store that is no usable time.
    if (*stored) m.profile().setString("LastChestOpened", stored);
    m.open();
    EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "解锁免费箱子");
    EXPECT_TRUE(m.interactable(kFree + "/Chest button"));
  }
  Menu m;
  // Plain subtraction would ask for 4 h + 30 h = 34 h here. A stamp in the future is held to one
  // full wait, so turning the clock back cannot lock the chest for longer than that.
  keys::writeLastChestOpened(m.profile(), keys::localTicks(g_now + std::chrono::hours(30)));
  m.open();
  EXPECT_EQ(m.text(kFree + "/Chest button/Time"), "4h 00m 00s") << "the clock was set back";
}

TEST(FreeChestButton, RemainingTextHasWholeHoursAndTwoDigitMinutesAndSeconds) {
  EXPECT_EQ(FreeChest::remainingText(30), "0h 00m 30s");
  // Fractions of a second are dropped, not rounded, so 9.9 shows as 09. Hours carry no leading
  // zero, and a time already past shows as zero.
  EXPECT_EQ(FreeChest::remainingText(3 * 3600 + 5 * 60 + 9.9), "3h 05m 09s");
  EXPECT_EQ(FreeChest::remainingText(-0.5), "0h 00m 00s");
}

// ---- Bonus chest --------------------------------------------------------------------------------

const std::string kBonus = "/Canvas/Bonus chest";

TEST(BonusChest, TapsDrainTheBarTheRefillGivesItBackAndItOpensWithItsCoins) {
  Menu m;
  m.open();
  m.at(kBonus).setActive(true);
  m.frames(1);
  BaoXiang& chest = *m.at(kBonus).get<BaoXiang>();
  const auto fill = [&] { return m.fill(kBonus + "/jdt/mask"); };
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_TRUE(m.shown(kBonus + "/bx"));
  EXPECT_FALSE(m.shown(kBonus + "/bxk"));
  // A tap takes a tenth off the bar, so three leave 0.7. The float steps are not exact, which is
  // why these checks allow 1e-5.
  for (int k = 0; k < 3; ++k) m.click(kBonus + "/Button");  // taps through the real button
  EXPECT_NEAR(fill(), 0.7f, 1e-5);
  chest.jd();
  EXPECT_NEAR(fill(), 0.71f, 1e-5) << "the refill adds a hundredth";
  chest.dianji();
  chest.dianji();
  chest.dianji();
  chest.dianji();  // 0.31: where the video mark belongs, while the offer is open
  EXPECT_NEAR(fill(), 0.31f, 1e-5);
  EXPECT_TRUE(m.shown(kBonus + "/Button/sp"));
  chest.dianji();  // 0.21: the offer; without an ad manager the video counts as watched at once
  EXPECT_TRUE(chest.opened());
  EXPECT_FALSE(chest.tosp);
  EXPECT_TRUE(m.shown(kBonus + "/bxk"));
  EXPECT_FALSE(m.shown(kBonus + "/bx"));
  EXPECT_TRUE(m.shown(kBonus + "/coin"));
  EXPECT_EQ(m.text(kBonus + "/coin/Amount"), "+50");
  EXPECT_EQ(m.coins(), 50);
  chest.dianji();  // tapping an open chest gives nothing more
  EXPECT_EQ(m.coins(), 50);
  m.run(1.1f);
  EXPECT_FALSE(m.at(kBonus).isActive()) << "it closes after a second";

  // Shown again: closed, full, and opened by taps alone, since the offer was made.
  m.at(kBonus).setActive(true);
  m.frames(1);
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_TRUE(m.shown(kBonus + "/bx"));
  EXPECT_FALSE(m.shown(kBonus + "/coin"));
  // Nine taps leave about 0.1 and pass the level of the offer without opening the chest. The tenth
  // empties the bar, and that is the other way to open it.
  for (int k = 0; k < 9; ++k) chest.dianji();
  EXPECT_FALSE(chest.opened());
  EXPECT_FALSE(m.shown(kBonus + "/Button/sp")) << "no offer on the second showing";
  chest.dianji();
  EXPECT_TRUE(chest.opened());
  EXPECT_EQ(m.coins(), 100);
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(m.profile()), 100);
}

TEST(BonusChest, TheRefillStopsAtFullAndHidesTheVideoMarkOutsideItsBand) {
  Menu m;
  m.open();
  m.at(kBonus).setActive(true);
  m.frames(1);
  BaoXiang& chest = *m.at(kBonus).get<BaoXiang>();
  // The bar is full, so this refill must change nothing. Without the limit it would stand at 1.01.
  chest.jd();
  EXPECT_FLOAT_EQ(m.fill(kBonus + "/jdt/mask"), 1.f);
  for (int k = 0; k < 7; ++k) chest.dianji();
  ASSERT_TRUE(m.shown(kBonus + "/Button/sp"));
  // Seven taps leave 0.30, where the mark shows, and three refills bring it to 0.33. As it also
  // shows at 0.31 in the test above, the upper edge of the band lies between 0.31 and 0.33.
  for (int k = 0; k < 3; ++k) chest.jd();  // 0.33: above the band
  EXPECT_FALSE(m.shown(kBonus + "/Button/sp"));
}

class BonusChestWithAdverts : public test::AdFixture {};

TEST_F(BonusChestWithAdverts, OffersOneVideoThatOpensItAndReturnsEvery180SecondsFromDayThree) {
  ADManager& ad = ready(ADManager::gnhw::EN, 1);
  // With an ggtype of 0 the rest of the test would prove nothing, so it stops here.
  ASSERT_NE(ad.ggtype, 0);
  te.engine.profile().setInt("firstTimeReward", 1);
  ASSERT_TRUE(te.engine.scenes().loadNow(test::kMainMenuScene));
  te.frames(2);
  // The second argument lets the search find inactive objects, which the bonus chest still is at
  // this point.
  SceneObject& bonus = *te.scene().findByPath(kBonus, true);
  EXPECT_FALSE(bonus.isActive());
  te.run(179.f, 0.25f);
  EXPECT_FALSE(bonus.isActive());
  te.run(1.5f, 0.25f);
  ASSERT_TRUE(bonus.isActive()) << "the statistics page brings it out 180 s after the menu opened";
  te.frames(1);
  BaoXiang& chest = *bonus.get<BaoXiang>();
  // Earlier calls are dropped after the long wait, so the counts below start from the first tap.
  sdk.clear();
  // Seven taps leave 0.3, above the level of the offer, and the eighth leaves 0.2 and asks for the
  // video. Here it has to play to its end before the chest opens.
  for (int k = 0; k < 8; ++k) chest.dianji();
  EXPECT_EQ(sdk.count("showVideo"), 1);
  EXPECT_FALSE(chest.opened()) << "the video has not ended";
  chest.dianji();  // draining on while it plays asks no second video
  EXPECT_EQ(sdk.count("showVideo"), 1);
  EXPECT_FALSE(chest.opened());
  sdk.send("onVideoComplete");
  te.frames(1);
  EXPECT_TRUE(chest.opened());
  chest.dianji();
  chest.dianji();  // the bar runs out after the video opened it: still one opening
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(te.engine.profile()), 50) << "one opening, one credit";
  te.run(1.5f);
  EXPECT_FALSE(bonus.isActive());
  // The chest closes about 1 s after it opened, so it is due about 181 s after the opening. This
  // check falls near 179.5 s and the next near 181.5 s, one on each side.
  te.run(178.f, 0.25f);
  EXPECT_FALSE(bonus.isActive());
  te.run(2.f, 0.25f);
  EXPECT_TRUE(bonus.isActive()) << "and again 180 s after it closed";
}

TEST_F(BonusChestWithAdverts, IsNeverScheduledBeforeDayThree) {
  ADManager& ad = ready(ADManager::gnhw::EN, 1);
  // The day is lowered after ready() has set the manager up and before the menu loads, so the menu
  // starts with day 2.
  ad.GetDay = 2;
  te.engine.profile().setInt("firstTimeReward", 1);
  ASSERT_TRUE(te.engine.scenes().loadNow(test::kMainMenuScene));
  // 400 s is longer than two waits of 180 s, so a chest that merely came late would be caught too.
  te.run(400.f, 0.25f);
  EXPECT_FALSE(te.scene().findByPath(kBonus, true)->isActive());
}

}  // namespace
}  // namespace cb
