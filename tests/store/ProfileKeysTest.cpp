/*
 * Checks the typed keys laid over ProfileStore: how their names are built and parsed, which kind
 * belongs to a name, what a missing entry reads as, and how two points in time are kept as
 * strings. Defaults come with the key object a reader asks for and not from the store, so one
 * entry can read differently in two places while the profile stays empty. Most tests use a store
 * in memory. The tests that depend on local time set their own time zone through a fixture, which
 * restores the old one.
 */
#include "progression/ProfileKeys.h"

#include <time.h>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace cb {
namespace {

using namespace std::chrono;

// ---- Computed keys ---------------------------------------------------------------------------

TEST(ProfileKeys, ComputedKeyIsPrefixAndDecimalNumber) {
  EXPECT_EQ(keys::computedKey("P", 3), "P3");
  EXPECT_EQ(keys::computedKey("levelStars", 12), "levelStars12");
  EXPECT_EQ(keys::computedKey("DeckCard", 0), "DeckCard0");
  EXPECT_EQ(keys::unitLevel(3).name, "P3");
  EXPECT_EQ(keys::levelStars(12).name, "levelStars12");
  // A negative number has no key. The parser agrees, as it refuses "P-1" below.
  EXPECT_THROW(keys::computedKey("P", -1), std::invalid_argument);
}

TEST(ProfileKeys, ComputedKeyNumberAcceptsOnlyCanonicalDecimals) {
  // Only text that computedKey could have produced counts. If "P03" were read as 3, two different
  // entries would claim the same number. 2147483647 is the largest int, so the next number is
  // refused instead of wrapping round, and "PlayerName" shows that sharing the prefix is not
  // enough.
  const struct {
    const char* key;
    std::optional<int> number;
  } cases[] = {
      {"P3", 3},          {"P0", 0},          {"P2147483647", 2147483647},
      {"P", std::nullopt}, {"P03", std::nullopt}, {"P-1", std::nullopt},
      {"P+1", std::nullopt}, {"P3x", std::nullopt}, {"P 3", std::nullopt},
      {"PlayerName", std::nullopt}, {"p3", std::nullopt}, {"P2147483648", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keys::computedKeyNumber(c.key, "P"), c.number) << c.key;
}

TEST(ProfileKeys, CatalogueKnowsTheKindOfFixedAndComputedKeys) {
  // Names are case-sensitive, a computed key needs its number, and the number follows the same
  // strict form: "P12" is known, "P012" is not.
  const struct {
    const char* key;
    std::optional<ProfileKind> kind;
  } cases[] = {
      {"Coins", ProfileKind::Int},          {"MusicVolume", ProfileKind::Float},
      {"camClampAngle", ProfileKind::Float}, {"PlayerName", ProfileKind::String},
      {"LastChestOpened", ProfileKind::String}, {"lastRewardTime", ProfileKind::String},
      {"P12", ProfileKind::Int},            {"Achievement4", ProfileKind::Int},
      {"levelRewarded0", ProfileKind::Int}, {"P012", std::nullopt},
      {"coins", std::nullopt},              {"levelStars", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keys::catalogueKind(c.key), c.kind) << c.key;
}

// ---- What a fresh profile reads as, per reader -----------------------------------------------

TEST(ProfileKeys, FreshProfileReadsEachReadersDefault) {
  auto store = ProfileStore::openInMemory();
  // The reader is part of the case because defaults differ: Coins is 500 for the battle end and
  // the level selection but 0 for Other, and ulevels is 0 just for the level selection totals.
  // Changing one reader's default must not move the others.
  const struct {
    keys::IntKey key;
    const char* name;
    int reads;
  } cases[] = {
      {keys::coins(keys::CoinsReader::BattleEnd), "Coins", 500},
      {keys::coins(keys::CoinsReader::LevelSelection), "Coins", 500},
      {keys::coins(keys::CoinsReader::Other), "Coins", 0},
      {keys::xp(), "Xp", 0},
      {keys::xpLevel(), "XpLevel", 1},
      {keys::ulevels(keys::UnlockedLevelsReader::LevelButtons), "ulevels", 1},
      {keys::ulevels(keys::UnlockedLevelsReader::BattleEnd), "ulevels", 1},
      {keys::ulevels(keys::UnlockedLevelsReader::Statistics), "ulevels", 1},
      {keys::ulevels(keys::UnlockedLevelsReader::LevelSelectionTotals), "ulevels", 0},
      {keys::cardsFound(5), "CardsFound5", 1},
      {keys::unitLevel(9), "P9", 1},
      {keys::deckCard(2), "DeckCard2", 2},
      {keys::spawned(4), "Spawned4", 0},
      {keys::killed(4), "Killed4", 0},
      {keys::uCard(10), "uCard10", 0},
      {keys::levelRewarded(1), "levelRewarded1", 0},
      {keys::achievement(6), "Achievement6", 0},
      {keys::lastReward(), "lastReward", 0},
      {keys::victoryChests(), "VictoryChests", 0},
      {keys::quality(), "Quality", 3},
      {keys::quarnGamecenterDay(), "quarn_gamecenter_day", 0},
      {keys::shadowCascades(), "shadowCascades", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.name, c.name);
    EXPECT_EQ(c.key.read(*store), c.reads) << c.name;
  }
  // 0.75 is exact in binary, so plain equality is right here.
  EXPECT_EQ(keys::musicVolume().read(*store), 0.75f);
  EXPECT_EQ(keys::sfxVolume().read(*store), 0.75f);
  EXPECT_EQ(keys::camMoveSpeed().read(*store), 0.f);
  EXPECT_EQ(keys::playerName().read(*store), "");
  EXPECT_TRUE(store->entries().empty()) << "reading creates nothing";
}

TEST(ProfileKeys, UnitTypesBelowEightAreAlwaysUnlocked) {
  auto store = ProfileStore::openInMemory();
  // Type 7 counts as unlocked with no entry at all, while type 8 needs its uCard flag.
  EXPECT_TRUE(keys::isUnitTypeUnlocked(*store, 7));
  EXPECT_FALSE(keys::isUnitTypeUnlocked(*store, 8));
  keys::uCard(8).write(*store, keys::kFlagSet);
  EXPECT_TRUE(keys::isUnitTypeUnlocked(*store, 8));
}

TEST(ProfileKeys, CountersAddToTheReadersDefaultAndBestValuesOnlyRise) {
  auto store = ProfileStore::openInMemory();
  // The first defeat credits 50 coins and 10 XP on a fresh profile.
  keys::coins(keys::CoinsReader::BattleEnd).add(*store, 50);
  keys::xp().add(*store, 10);
  // Nothing was stored before, so the sum starts from this reader's default: 500 + 50 = 550.
  // Starting from the bare store would give 50.
  EXPECT_EQ(store->getInt("Coins"), 550);
  EXPECT_EQ(store->getInt("Xp"), 10);

  // raiseTo reports whether it changed the value: 3 is taken, then 1 is refused and 3 remains.
  EXPECT_TRUE(keys::levelStars(4).raiseTo(*store, 3));
  EXPECT_FALSE(keys::levelStars(4).raiseTo(*store, 1));
  EXPECT_EQ(keys::levelStars(4).read(*store), 3);
}

TEST(ProfileKeys, FirstTimeFlagIsSetAndSavedOnce) {
  test::ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  {
    ProfileStore store(file);
    // The first call answers true and saves by itself, so the caller need not call save(). The
    // second finds the flag and answers false.
    EXPECT_TRUE(keys::markFirstTime(store, keys::menuInter()));
    EXPECT_FALSE(keys::markFirstTime(store, keys::menuInter()));
    store.discardUnsaved();  // only what markFirstTime saved remains
    EXPECT_EQ(keys::menuInter().read(store), 1);
  }
}

// ---- "lastRewardTime": local "yyyy/MM/dd HH:mm:ss" -------------------------------------------

// Runs the body with the given TZ rules and puts the old ones back.
class ProfileKeysTime : public ::testing::Test {
 protected:
  // May be called more than once in a test: emplace destroys the previous setting before it makes
  // the next. tzset is needed because the C library keeps the zone it has already read.
  void useTimeZone(const char* tz) {
    zone.emplace("TZ", tz);
    tzset();
  }
  void TearDown() override {
    // The variable must be put back before tzset, or the library would read the test's zone again.
    zone.reset();
    tzset();
  }
  std::optional<test::ScopedEnv> zone;
};

TEST_F(ProfileKeysTime, RewardTimeIsWrittenInLocalTimeAndParsedBack) {
  // Spelled out as rules, so the test needs no zone database. In this notation the sign is
  // reversed: -1 means one hour east of UTC. Summer time runs from the last Sunday in March to the
  // last Sunday in October.
  useTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
  const auto t = keys::parseRewardTime("2024/03/05 07:08:09");
  ASSERT_TRUE(t);
  // 07:08:09 in Central Europe in winter is 06:08:09 UTC.
  EXPECT_EQ(duration_cast<seconds>(t->time_since_epoch()).count(), 1709618889);
  EXPECT_EQ(keys::formatRewardTime(*t), "2024/03/05 07:08:09");

  // A summer date goes through the other offset, two hours, and must still come back unchanged.
  const auto summer = keys::parseRewardTime("2024/07/01 23:59:59");
  ASSERT_TRUE(summer);
  EXPECT_EQ(keys::formatRewardTime(*summer), "2024/07/01 23:59:59");

  // The text holds whole seconds, so the fraction is cut off first; otherwise the parsed time
  // would rarely equal the original.
  const auto now = floor<seconds>(keys::Clock::now());
  EXPECT_EQ(keys::parseRewardTime(keys::formatRewardTime(now)), now);
}

TEST_F(ProfileKeysTime, RewardTimeParseAcceptsCommonVariantsAndRejectsTheRest) {
  useTimeZone("UTC0");
  // Turns the result into milliseconds since 1970, fine enough to see the ".250" case, and passes
  // a failed parse on as nullopt.
  const auto at = [](const char* text) -> std::optional<long long> {
    auto t = keys::parseRewardTime(text);
    if (!t) return std::nullopt;
    return duration_cast<milliseconds>(t->time_since_epoch()).count();
  };
  const long long noon = 1709640000000;  // 2024-03-05 12:00:00 UTC
  // A missing time means midnight, 12 * 3600 * 1000 milliseconds before noon. Dates are checked
  // against the calendar: 29 February exists in 2024 but not in 2023. Hour 24, a two-digit year, a
  // bare dot at the end and trailing words are refused.
  const struct {
    const char* text;
    std::optional<long long> millis;
  } cases[] = {
      {"2024/03/05 12:00:00", noon},
      {"  2024-03-05T12:00:00 ", noon},
      {"2024/3/5 12:0:0", noon},
      {"2024/03/05 12:00", noon},
      {"2024/03/05 12:00:00.250", noon + 250},
      {"2024/03/05", noon - 12 * 3600 * 1000LL},
      {"2024/02/29 00:00:00", 1709164800000},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2023/02/29 00:00:00", std::nullopt},
      {"2024/13/01 00:00:00", std::nullopt},
      {"2024/01/01 24:00:00", std::nullopt},
      {"2024/01/01 10:60:00", std::nullopt},
      {"2024/01/01 10:00:00 PM", std::nullopt},
      {"24/01/01 10:00:00", std::nullopt},
      {"2024/01/01 10:00:00.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.text), c.millis) << "'" << c.text << "'";
}

TEST(ProfileKeys, UnreadableRewardTimeReadsAsNeverClaimedWithAWarning) {
  auto store = ProfileStore::openInMemory();
  EXPECT_EQ(keys::readLastRewardTime(*store), std::nullopt);
  test::LogCapture log;
  // Writing does not check the text. The unreadable value shows up when it is read, and then gives
  // the same result as an absent entry, plus a warning that quotes it.
  keys::lastRewardTime().write(*store, "31.12.2023 10:00");
  EXPECT_EQ(keys::readLastRewardTime(*store), std::nullopt);
  EXPECT_NE(log.text().find("warning: profile entry 'lastRewardTime' holds '31.12.2023 10:00'"),
            std::string::npos)
      << log.text();
}

// ---- "LastChestOpened": 100 ns ticks of the local clock since 0001-01-01 ---------------------

TEST_F(ProfileKeysTime, LocalTicksCountFromYearOneInLocalTime) {
  useTimeZone("UTC0");
  // 1970-01-01 lies 719162 days after 0001-01-01. That is 62135596800 seconds, each of 10000000
  // ticks.
  EXPECT_EQ(keys::localTicks(keys::Clock::from_time_t(0)), 621355968000000000u);
  // 123456 microseconds are 1234560 ticks, ten to each microsecond.
  const auto instant = keys::Clock::from_time_t(1709640000) + microseconds(123456);
  const std::uint64_t utcTicks = keys::localTicks(instant);
  EXPECT_EQ(utcTicks, 621355968000000000u + 1709640000u * keys::kTicksPerSecond + 1234560u);
  useTimeZone("XYZ-2");  // two hours east of UTC
  // The same instant gives a larger count further east, here by 7200 seconds or 72000000000 ticks.
  // Tick values are therefore comparable only when taken under the same offset.
  EXPECT_EQ(keys::localTicks(instant), utcTicks + 2 * 3600 * keys::kTicksPerSecond);
}

TEST(ProfileKeys, ChestTicksReadAsZeroWhenAbsentOrUnreadable) {
  // Only plain digits that fit 64 bits are read. The largest such number passes, and one more
  // gives 0 instead of wrapping. A stored "0" cannot be told from unreadable text by the result.
  const struct {
    const char* text;
    std::uint64_t ticks;
  } cases[] = {
      {"638450000000000000", 638450000000000000u},
      {"18446744073709551615", 18446744073709551615u},
      {"0", 0},
      {"", 0},
      {"soon", 0},
      {"-5", 0},
      {"+5", 0},
      {" 5", 0},
      {"5 ", 0},
      {"12.5", 0},
      {"18446744073709551616", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keys::parseChestTicks(c.text), c.ticks) << c.text;

  auto store = ProfileStore::openInMemory();
  EXPECT_EQ(keys::readLastChestOpened(*store), 0u);
  keys::writeLastChestOpened(*store, 638450000000000123u);
  // The ticks are stored as decimal text, which keeps all 64 bits where an int entry could not.
  EXPECT_EQ(store->getString("LastChestOpened"), "638450000000000123");
  EXPECT_EQ(keys::readLastChestOpened(*store), 638450000000000123u);
  store->setString("LastChestOpened", "garbage");
  EXPECT_EQ(keys::readLastChestOpened(*store), 0u);
}

}  // namespace
}  // namespace cb
