// The reward box: counters that run up in steps, coin, experience and card
// hand-outs credited once, the upgrade bar, OK, and the doubled hand-out.

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "ads/ADManager.h"
#include "ads/AdTestSupport.h"
#include "platform/scene/FieldCodec.h"
#include "platform/store/ProfileStore.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardBox.h"
#include "progression/RewardTestSupport.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

using Kind = RewardBox::RewardType;

// Loads one box of the given kind in a fresh engine and opens it on request. The roster holds unit
// ids 0 to 9, so card tests must stay within that range. parts is optional because its pointers
// can be looked up only after the scene has loaded.
struct BoxScene {
  test::TestEngine te;
  std::optional<test::BoxParts> parts;

  explicit BoxScene(Kind kind, bool optionalButtons = true) {
    test::makeRoster(te.scene(), 10);
    te.load(R"({"objects": [)" + test::rewardBoxJson("Box", int(kind), optionalButtons) + "]}");
    parts.emplace(te.scene(), "Box");
  }
  ProfileStore& store() { return te.engine.profile(); }
  RewardBox& box() { return *parts->box; }
  /// Opens the box and records every value its counter shows until a button to close it
  /// appears (at most `seconds`).
  std::vector<int> open(float seconds = 20.f) {
    parts->root->setActive(true);
    return record(seconds);
  }
  std::vector<int> record(float seconds = 20.f) {
    std::vector<int> shown;
    // Time is counted in frames, 60 to a second, so the default limit is 1200 frames. A frame runs
    // before the first look at the buttons because they load active, and the box needs that frame
    // to hide them; checking earlier would end the recording at once.
    for (int f = 0; f < int(seconds * 60); ++f) {
      te.frames(1);
      const std::string& s = parts->found->text;
      // Only changes are kept: an empty text is skipped and a value that stays for several frames
      // is recorded once. The comparison is on strings, so the counter has to show plain decimal
      // numbers.
      if (!s.empty() && (shown.empty() || std::to_string(shown.back()) != s)) shown.push_back(std::stoi(s));
      // Tested after the value is stored, so a number that first appears in the same frame as the
      // button is still recorded. next is null when the box was built without optional buttons.
      if (parts->ok->isActive() || (parts->next && parts->next->isActive())) break;
    }
    return shown;
  }
};

// Expands runs into the full list of values, both ends included: {0, 1000, 500} gives 0, 500,
// 1000. Runs are joined as they are, so each must start one step after the previous end, and the
// step must be positive or the loop would not end.
std::vector<int> steps(std::initializer_list<std::array<int, 3>> runs) {  // {from, to, by}
  std::vector<int> out;
  for (const auto& r : runs)
    for (int v = r[0]; v <= r[1]; v += r[2]) out.push_back(v);
  return out;
}

// ---- Counter ----------------------------------------------------------------------------------

struct CounterCase {
  const char* name;
  Kind kind;
  int amount;
  std::vector<int> shown;
};

// The expected steps shrink as the remainder does. With 2600 coins the counter moves by 500 up to
// 1000; 1600 are then left and it goes on by 100, and the last ten values go by 1 so that it lands
// on the amount without overshooting.
TEST(RewardBoxCounter, RunsInItsStepsAndEndsExactlyOnTheAmount) {
  const CounterCase cases[] = {
      {"2600 coins", Kind::coins, 2600,
       steps({{{0, 1000, 500}}, {{1100, 1600, 100}}, {{1650, 2100, 50}}, {{2120, 2500, 20}}, {{2510, 2590, 10}},
              {{2591, 2600, 1}}})},
      {"7000 coins", Kind::coins, 7000, steps({{{0, 2000, 1000}}, {{2500, 5000, 500}}, {{5100, 6000, 100}},
                                              {{6050, 6500, 50}}, {{6520, 6900, 20}}, {{6910, 6990, 10}},
                                              {{6991, 7000, 1}}})},
      {"15 experience", Kind::xp, 15, {0, 10, 11, 12, 13, 14, 15}},
      {"0 coins", Kind::coins, 0, {0}},
      {"12 cards", Kind::card, 12, {0, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"130 cards", Kind::card, 130, steps({{{0, 40, 20}}, {{50, 80, 10}}, {{85, 120, 5}}, {{121, 130, 1}}})},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoxScene s(c.kind);
    // Cards take their amount from numCards and need a type id from the roster; coins and
    // experience both take theirs from Cashtogive.
    if (c.kind == Kind::card) {
      s.box().cardId = 2;
      s.box().numCards = c.amount;
    } else {
      s.box().Cashtogive = c.amount;
    }
    EXPECT_EQ(s.open(), c.shown);
  }
  // Checks the helper itself, since the long expectations above depend on it: 3 + 6 + 10 + 20 + 9
  // + 10 = 58 values.
  EXPECT_EQ(steps({{{0, 1000, 500}}, {{1100, 1600, 100}}, {{1650, 2100, 50}}, {{2120, 2500, 20}}, {{2510, 2590, 10}},
                   {{2591, 2600, 1}}})
                .size(),
            58u);
}

// ---- Coins and experience -----------------------------------------------------------------------

TEST(RewardBoxCoins, CreditsTheRewardOnceOntoTheBalanceAndOffersBothButtons) {
  // A reward of 0 must go through the same course as 2600: the labels read "+0" and 300, and the
  // buttons still appear.
  for (int amount : {2600, 0}) {
    SCOPED_TRACE(amount);
    BoxScene s(Kind::coins);
    // The starting balance differs from zero so that adding to it can be told apart from
    // overwriting it.
    keys::coins(keys::CoinsReader::Other).write(s.store(), 300);
    s.box().Cashtogive = amount;
    s.parts->root->setActive(true);
    s.te.frames(1);
    EXPECT_FALSE(s.parts->ok->isActive()) << "no button while the reward is handed out";
    EXPECT_FALSE(s.parts->dbl->isActive());
    EXPECT_FALSE(s.parts->next->isActive());
    EXPECT_EQ(s.parts->cash->text, "300") << "the balance before the reward";
    s.record();
    EXPECT_EQ(s.parts->cash->text, "+" + std::to_string(amount));
    EXPECT_EQ(s.parts->cashAfter->text, std::to_string(300 + amount));
    EXPECT_FALSE(s.parts->highlight->isActive());
    EXPECT_TRUE(s.parts->ok->isActive());
    EXPECT_TRUE(s.parts->dbl->isActive());
    EXPECT_FALSE(s.parts->next->isActive());
    // The buttons are already up here. The extra seconds give a second credit time to show, which
    // would take the balance past 300 + amount.
    s.te.run(3.f);
    EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 300 + amount);
    EXPECT_FALSE(s.box().Rewarded) << "only OK marks the reward as taken";
  }
}

TEST(RewardBoxCoins, CreditIsWithheldUntilTheHighlightEnds) {
  BoxScene s(Kind::coins);
  s.box().Cashtogive = 40;
  s.parts->root->setActive(true);
  s.te.run(0.5f);  // both 0.1 s waits and the counter 0, 10, 20, 30, 40, into the 1.2 s highlight
  EXPECT_TRUE(s.parts->highlight->isActive());
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 0);
  // Now 1.8 s after opening, which is past the two waits, the counter and the 1.2 s highlight
  // together, so the credit must have arrived.
  s.te.run(1.3f);
  EXPECT_FALSE(s.parts->highlight->isActive());
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 40);
}

TEST(RewardBoxXp, AddsTheExperienceToWhatThePlayerHas) {
  BoxScene s(Kind::xp);
  keys::xp().write(s.store(), 7);
  s.box().Cashtogive = 40;
  s.open();
  EXPECT_EQ(keys::xp().read(s.store()), 47);
  // Experience shares the Cashtogive field with coins, so this makes sure the amount did not go to
  // the coin balance as well. The key must not even exist in the fresh profile.
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).present(s.store()), false);
  EXPECT_TRUE(s.parts->dbl->isActive());
}

// ---- Cards --------------------------------------------------------------------------------------

struct CardCase {
  const char* name;
  // An absent level counts as 1, and an absent card count reads as 1 too, which is why 12 cards
  // for a fresh type are stored as 13.
  int levelKey, cardsKey;  // -1: absent
  int reward;
  int stored;
  const char* needed;
  // Stored cards divided by needed cards, capped at 1: 9/20 is 0.45 and 35/40 is 0.875, while
  // 13/10 gives a full bar. The hint belongs to a full bar, so 20/20 already shows it.
  float fill;
  bool hint;
  const char* level;
};

TEST(RewardBoxCards, StoresTheCardsAndFillsTheBarTowardTheNextUpgrade) {
  // cardxLevel is {10, 20, 40}: a level-1 type needs 10 cards, a level-2 type 20, and any
  // level past the table the last entry.
  const CardCase cases[] = {
      {"first cards of a fresh type", -1, -1, 12, 13, "13/10", 1.f, true, "等级 1"},
      {"part of the way at level 2", 2, 4, 5, 9, "9/20", 0.45f, false, "等级 2"},
      {"level past the table", 7, 30, 5, 35, "35/40", 0.875f, false, "等级 7"},
      {"exactly enough", 2, 15, 5, 20, "20/20", 1.f, true, "等级 2"},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoxScene s(Kind::card);
    if (c.levelKey >= 0) keys::unitLevel(3).write(s.store(), c.levelKey);
    if (c.cardsKey >= 0) keys::cardsFound(3).write(s.store(), c.cardsKey);
    s.box().cardId = 3;
    s.box().numCards = c.reward;
    s.open();
    EXPECT_EQ(keys::cardsFound(3).read(s.store()), c.stored);
    EXPECT_EQ(s.parts->needed->text, c.needed);
    EXPECT_EQ(s.parts->level->text, c.level);
    EXPECT_EQ(s.parts->name->text, "Unit 3");
    EXPECT_EQ(s.parts->avatar->sprite, "unit3.png");
    EXPECT_EQ(s.parts->hint->isActive(), c.hint);
    // The lower bound allows only for float rounding. The upper one is wider because the bar moves
    // in steps and may end slightly past the exact ratio.
    EXPECT_GE(s.parts->fill->fillAmount, c.fill - 1e-4f);
    EXPECT_LT(s.parts->fill->fillAmount, c.fill + 0.02f) << "the bar stops at the first step past its target";
    EXPECT_TRUE(s.parts->ok->isActive());
    EXPECT_TRUE(s.parts->dbl->isActive());
    EXPECT_FALSE(s.parts->next->isActive());
  }
}

TEST(RewardBoxCards, ACardOfALockedTypeUnlocksIt) {
  BoxScene s(Kind::card);
  // Without this precondition the unlock check below would pass even if the box did nothing.
  ASSERT_FALSE(keys::isUnitTypeUnlocked(s.store(), 9));
  s.box().cardId = 9;
  s.box().numCards = 1;
  s.open();
  EXPECT_EQ(keys::uCard(9).read(s.store()), 1);
  EXPECT_TRUE(keys::isUnitTypeUnlocked(s.store(), 9));
  // The untouched count reads as 1, so one card makes 2.
  EXPECT_EQ(keys::cardsFound(9).read(s.store()), 2);
}

// The box must not read its fields at the moment it is activated: a caller may open it first and
// fill it in before the next frame. The 6 cards come on top of the implicit 1, giving 7.
TEST(RewardBoxCards, FieldsSetRightAfterOpeningAreTheOnesHandedOut) {
  BoxScene s(Kind::card);
  s.parts->root->setActive(true);
  s.box().cardId = 4;
  s.box().numCards = 6;
  s.record();
  EXPECT_EQ(keys::cardsFound(4).read(s.store()), 7);
}

// ---- OK and doubling ----------------------------------------------------------------------------

TEST(RewardBoxOk, MarksTheRewardTakenAndClosesTheBox) {
  BoxScene s(Kind::coins);
  s.box().Cashtogive = 10;
  s.open();
  s.box().OK();
  EXPECT_TRUE(s.box().Rewarded);
  EXPECT_FALSE(s.parts->root->isActive());
  // Runs on after closing to show that OK adds no credit of its own; the 10 coins were paid before
  // the button appeared.
  s.te.run(1.f);
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(s.store()), 10);
}

struct DoubleCase {
  const char* name;
  Kind kind;
  int amount;
  bool optionalButtons;
  // Coins and experience repeat the same amount, 40 + 40 = 80. Cards differ: the repeat first
  // doubles numCards and hands out that whole number, so 5 cards give 5 + 10 = 15.
  int gained;  // over the whole box, first and doubled hand-out
};

TEST(RewardBoxDouble, WithoutAnAdManagerTheRepeatRunsAtOnce) {
  const DoubleCase cases[] = {
      {"40 coins", Kind::coins, 40, true, 80},
      {"30 experience", Kind::xp, 30, true, 60},
      {"5 cards", Kind::card, 5, true, 15},
      {"5 cards, no double or next button", Kind::card, 5, false, 15},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoxScene s(c.kind, c.optionalButtons);
    // Each balance starts at 100 and gained() subtracts it again. For cards this also keeps the
    // implicit count of 1 out of the result.
    keys::coins(keys::CoinsReader::Other).write(s.store(), 100);
    keys::xp().write(s.store(), 100);
    keys::cardsFound(5).write(s.store(), 100);
    auto gained = [&] {
      if (c.kind == Kind::coins) return keys::coins(keys::CoinsReader::Other).read(s.store()) - 100;
      if (c.kind == Kind::xp) return keys::xp().read(s.store()) - 100;
      return keys::cardsFound(5).read(s.store()) - 100;
    };
    s.box().cardId = 5;
    s.box().numCards = c.amount;
    s.box().Cashtogive = c.amount;
    s.open();
    EXPECT_EQ(gained(), c.amount);
    // With no ad manager there is nothing to wait for, so IsDouble is set before the call returns,
    // and the hand-out then plays over the following frames.
    s.box().DoubleOK();
    EXPECT_TRUE(s.box().IsDouble);
    s.te.run(6.f);
    EXPECT_EQ(gained(), c.gained);
    if (c.kind == Kind::card) {
      EXPECT_FALSE(s.box().IsDouble) << "cleared at the end of the doubled card hand-out";
      EXPECT_EQ(s.box().numCards, 2 * c.amount);
      EXPECT_FALSE(s.parts->ok->isActive()) << "after doubled cards only the next button is left";
      if (c.optionalButtons) {
        EXPECT_TRUE(s.parts->next->isActive());
      }
      EXPECT_EQ(s.parts->found->text, std::to_string(2 * c.amount));
    } else {
      EXPECT_TRUE(s.parts->ok->isActive());
      if (c.optionalButtons) {
        EXPECT_TRUE(s.parts->dbl->isActive());
      }
    }
  }
}

class RewardBoxAds : public test::AdFixture {};

TEST_F(RewardBoxAds, DoublesOnlyOnceTheVideoCompletesAndAsksForAnInterstitialAfterOpening) {
  // With an ad manager present, DoubleOK has to wait for the video instead of repeating at once.
  ADManager& ad = ready(ADManager::gnhw::EN, 1);
  ad.insertTimeCount = 0;
  test::makeRoster(te.scene(), 10);
  te.load(R"({"objects": [)" + test::rewardBoxJson("Box", int(Kind::coins)) + "]}");
  test::BoxParts parts(te.scene(), "Box");
  parts.box->Cashtogive = 40;
  parts.root->setActive(true);
  // The two runs bracket the 0.7 s delay: no request at 0.65 s, exactly one at 0.75 s.
  te.run(0.65f);
  EXPECT_EQ(sdk.count("showInsert"), 0);
  te.run(0.1f);
  EXPECT_EQ(sdk.count("showInsert"), 1) << "diaoyong, 0.7 s after opening";
  te.run(3.f);
  ASSERT_TRUE(parts.ok->isActive());
  ProfileStore& store = te.engine.profile();
  ASSERT_EQ(keys::coins(keys::CoinsReader::Other).read(store), 40);

  parts.box->DoubleOK();
  EXPECT_EQ(sdk.count("showVideo"), 1);
  te.run(3.f);
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(store), 40) << "nothing before the video completes";
  EXPECT_FALSE(parts.box->IsDouble);
  // Plays the part of the ad SDK reporting the end of the video. Only this starts the second
  // hand-out, taking 40 to 80.
  sdk.send("onVideoComplete");
  te.run(3.f);
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(store), 80);
}

TEST_F(RewardBoxAds, AVideoCompletingAfterTheBoxIsGoneChangesNothing) {
  ready(ADManager::gnhw::EN, 1);
  test::makeRoster(te.scene(), 10);
  te.load(R"({"objects": [)" + test::rewardBoxJson("Box", int(Kind::coins)) + "]}");
  test::BoxParts parts(te.scene(), "Box");
  parts.box->Cashtogive = 40;
  parts.root->setActive(true);
  te.run(3.f);
  parts.box->DoubleOK();
  // The box is destroyed while its video is still pending, and a frame passes before the
  // completion arrives. The late callback must neither touch the destroyed box nor pay, so the
  // balance stays at the first 40.
  te.scene().destroy(parts.root);
  te.frames(1);
  sdk.send("onVideoComplete");
  te.run(3.f);
  EXPECT_EQ(keys::coins(keys::CoinsReader::Other).read(te.engine.profile()), 40);
}

// ---- Scene files --------------------------------------------------------------------------------

TEST(RewardBoxScene, AnUnknownRewardKindIsRejectedWithItsPlace) {
  test::TestEngine te;
  try {
    // 3 is the first value after the known kinds 0 to 2. The error must name both the JSON path of
    // the field and the bad value, so that a broken scene file can be corrected.
    te.load(R"({"objects": [{"name": "Box", "components": [{"type": "RewardBox", "mRewardType": 3}]}]})");
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/mRewardType"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("reward kind 3 is unknown"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace cb
