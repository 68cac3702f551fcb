/*
 * Builds the name and absent value of each profile entry and turns the two stored times into text
 * and back. The key helpers return small objects that hold no store; the caller passes a
 * ProfileStore to each read or write, so one name can be read with different defaults. Numbered
 * keys are composed by computedKey and recognised by computedKeyNumber, on which catalogueKind
 * relies. Here only settleStartingBalance and markFirstTime call save, so after other writes the
 * caller must do it.
 */
#include "progression/ProfileKeys.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/store/ProfileText.h"

namespace cb::keys {

namespace {

// Prefixes of the computed keys, each followed by a non-negative decimal number.
constexpr std::string_view kLevelStars = "levelStars";
constexpr std::string_view kLevelRewarded = "levelRewarded";
constexpr std::string_view kUCard = "uCard";
constexpr std::string_view kCardsFound = "CardsFound";
// Shares its first letter with "PlayerName" and "PauseBtnAd"; computedKeyNumber tells them apart
// because it wants nothing but digits after the prefix.
constexpr std::string_view kUnitLevel = "P";
constexpr std::string_view kSpawned = "Spawned";
constexpr std::string_view kKilled = "Killed";
constexpr std::string_view kDeckCard = "DeckCard";
constexpr std::string_view kAchievement = "Achievement";

IntKey intKey(std::string name, int absent = 0) { return IntKey{std::move(name), absent}; }

// Ticks from 0001-01-01 to 1970-01-01 (719,162 days).
constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

}  // namespace

std::string computedKey(std::string_view prefix, int number) {
  // Each numbered helper inherits this throw, so levelStars(-1) fails before the store is touched.
  if (number < 0) {
    throw std::invalid_argument("profile key " + std::string(prefix) + " needs a non-negative "
                                "number, got " + std::to_string(number));
  }
  std::string key(prefix);
  key += std::to_string(number);
  return key;
}

std::optional<int> computedKeyNumber(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = key.substr(prefix.size());
  // Digits only (no sign), and no leading zero: "P03" is not the key of unit type 3.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
  // A lone zero stays valid, since computedKey writes number 0 as "0".
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The error code catches a number too big for int, such as 2147483648; the end check catches
  // trailing text, as in "P3x".
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// The sum starts from this key's own default when the entry is missing: adding 100 to absent coins
// stores 600 through the BattleEnd key but 100 through the Other key.
void IntKey::add(ProfileStore& store, int delta) const {
  // Wraps like the 32-bit counter it is rather than overflowing into undefined behaviour.
  const auto sum = static_cast<std::uint32_t>(read(store)) + static_cast<std::uint32_t>(delta);
  // The cast back to int is modular, so 500 plus a delta of -200 gives 300, and 2147483647 plus 1
  // gives -2147483648.
  write(store, static_cast<int>(sum));
}

bool IntKey::raiseTo(ProfileStore& store, int value) const {
  // An absent key takes part with its default: raising a missing "levelStars3" to 0 writes nothing
  // and leaves it absent.
  if (read(store) >= value) return false;
  write(store, value);
  return true;
}

// ---- The catalogue ---------------------------------------------------------------------------

IntKey coins(CoinsReader reader) { return intKey("Coins", reader == CoinsReader::Other ? 0 : kStartingCoins); }

bool settleStartingBalance(ProfileStore& store) {
  // Tests presence, not value, so a player who has spent everything down to 0 is not given the
  // starting coins again. The reader chosen here doesn't matter, because it changes only the
  // default and not the name.
  if (coins(CoinsReader::Other).present(store)) return false;
  coins(CoinsReader::Other).write(store, kStartingCoins);
  store.save();
  return true;
}
IntKey xp() { return intKey("Xp"); }
IntKey xpLevel() { return intKey("XpLevel", 1); }

IntKey ulevels(UnlockedLevelsReader reader) {
  return intKey("ulevels", reader == UnlockedLevelsReader::LevelSelectionTotals ? 0 : 1);
}
IntKey levelStars(int i) { return intKey(computedKey(kLevelStars, i)); }
IntKey levelRewarded(int i) { return intKey(computedKey(kLevelRewarded, i)); }

IntKey uCard(int n) { return intKey(computedKey(kUCard, n)); }
bool isUnitTypeUnlocked(const ProfileStore& store, int n) {
  // Ids below 8 never reach the store. For the others only exactly 1 counts, so an entry holding 2
  // still reads as locked.
  return n < kAlwaysUnlockedUnitTypes || uCard(n).read(store) == kFlagSet;
}
IntKey cardsFound(int n) { return intKey(computedKey(kCardsFound, n), 1); }
IntKey unitLevel(int n) { return intKey(computedKey(kUnitLevel, n), 1); }
IntKey spawned(int n) { return intKey(computedKey(kSpawned, n)); }
IntKey killed(int n) { return intKey(computedKey(kKilled, n)); }

// With the slot number as default, a fresh profile has unit type 0 in slot 0, type 1 in slot 1 and
// so on, without anything being written first.
IntKey deckCard(int s) { return intKey(computedKey(kDeckCard, s), s); }
IntKey victories() { return intKey("Victories"); }
IntKey victoryChests() { return intKey("VictoryChests"); }
StringKey lastChestOpened() { return StringKey{"LastChestOpened", ""}; }
IntKey lastReward() { return intKey("lastReward"); }
StringKey lastRewardTime() { return StringKey{"lastRewardTime", ""}; }
IntKey achievement(int a) { return intKey(computedKey(kAchievement, a)); }

IntKey selectedAvatar() { return intKey("SelectedAvatar"); }
StringKey playerName() { return StringKey{"PlayerName", ""}; }
IntKey rankings() { return intKey("Rankings"); }
IntKey mostKills() { return intKey("MostKills"); }
IntKey totalKills() { return intKey("TotalKills"); }
IntKey roundsPlayed() { return intKey("RoundsPlayed"); }
IntKey totalTime() { return intKey("TotalTime"); }

IntKey firstTimeReward() { return intKey("firstTimeReward"); }
FloatKey musicVolume() { return FloatKey{"MusicVolume", 0.75f}; }
FloatKey sfxVolume() { return FloatKey{"SfxVolume", 0.75f}; }
IntKey quality() { return intKey("Quality", 3); }
IntKey dontShowTutorial() { return intKey("DontShowTutorial"); }
IntKey starRating() { return intKey("StarRating"); }
IntKey quarnGamecenterDay() { return intKey("quarn_gamecenter_day"); }
IntKey languageChoice() { return intKey("LanguageChoice"); }

IntKey menuInter() { return intKey("menuInter"); }
IntKey levelSelection() { return intKey("LevelSelection"); }
IntKey pauseBtnAd() { return intKey("PauseBtnAd"); }

bool markFirstTime(ProfileStore& store, const IntKey& flag) {
  // The flag must be written and saved together, or a restart could report the same action as a
  // first time again.
  if (flag.read(store) > 0) return false;
  flag.write(store, kFlagSet);
  store.save();
  return true;
}

IntKey qualityLevel() { return intKey("QualityLevel"); }
IntKey antiAliasing() { return intKey("AntiAliasing"); }
IntKey vsync() { return intKey("Vsync"); }
IntKey textureQuality() { return intKey("textureQuality"); }
IntKey blendWeights() { return intKey("blendWeights"); }
IntKey anisotropicFiltering() { return intKey("anisotropicFiltering"); }
IntKey shadowDistance() { return intKey("shadowDistance"); }
IntKey shadowCascades() { return intKey("shadowCascades"); }
IntKey shadowProjection() { return intKey("shadowProjection"); }
FloatKey ambientLight() { return FloatKey{"ambientLight", 0.f}; }
FloatKey volume() { return FloatKey{"volume", 0.f}; }
FloatKey camMoveSpeed() { return FloatKey{"camMoveSpeed", 0.f}; }
FloatKey camZoomSpeed() { return FloatKey{"camZoomSpeed", 0.f}; }
FloatKey camMouseSensitivity() { return FloatKey{"camMouseSensitivity", 0.f}; }
FloatKey camClampAngle() { return FloatKey{"camClampAngle", 0.f}; }

std::optional<ProfileKind> catalogueKind(std::string_view key) {
  // Built from the helpers above, so the lookup cannot drift from them.
  static const std::vector<std::pair<std::string, ProfileKind>> fixed = [] {
    // Filled once, on the first call. Only name and kind are kept, so the reader passed to coins
    // and ulevels above has no effect. A new fixed key must be added to the matching list here, or
    // the lookup will not know it.
    std::vector<std::pair<std::string, ProfileKind>> table;
    for (const IntKey& k :
         {coins(CoinsReader::Other), xp(), xpLevel(), ulevels(UnlockedLevelsReader::LevelButtons),
          victories(), victoryChests(), lastReward(), selectedAvatar(), rankings(), mostKills(),
          totalKills(), roundsPlayed(), totalTime(), firstTimeReward(), quality(),
          dontShowTutorial(), starRating(), quarnGamecenterDay(), languageChoice(), menuInter(), levelSelection(),
          pauseBtnAd(), qualityLevel(), antiAliasing(), vsync(), textureQuality(), blendWeights(),
          anisotropicFiltering(), shadowDistance(), shadowCascades(), shadowProjection()}) {
      table.emplace_back(k.name, ProfileKind::Int);
    }
    for (const FloatKey& k : {musicVolume(), sfxVolume(), ambientLight(), volume(), camMoveSpeed(),
                              camZoomSpeed(), camMouseSensitivity(), camClampAngle()}) {
      table.emplace_back(k.name, ProfileKind::Float);
    }
    for (const StringKey& k : {lastChestOpened(), lastRewardTime(), playerName()}) {
      table.emplace_back(k.name, ProfileKind::String);
    }
    return table;
  }();
  for (const auto& [name, kind] : fixed) {
    if (name == key) return kind;
  }
  for (std::string_view prefix : {kLevelStars, kLevelRewarded, kUCard, kCardsFound, kUnitLevel,
                                  kSpawned, kKilled, kDeckCard, kAchievement}) {
    // A bare prefix such as "Killed" or a padded number such as "P03" matches nothing and falls
    // through to the empty result.
    if (computedKeyNumber(key, prefix)) return ProfileKind::Int;
  }
  return std::nullopt;
}

// ---- Time formats ----------------------------------------------------------------------------

std::string formatRewardTime(Clock::time_point t) {
  // Floors rather than truncates, so a time before 1970 also goes to the start of its second; the
  // stored text has no fraction.
  const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

namespace {

// A small cursor over the text of a date and time.
struct DateReader {
  std::string_view text;
  size_t at = 0;

  bool done() const { return at == text.size(); }
  // Moves the cursor only on a match, so a failed take costs nothing and the caller can try
  // another form at the same place.
  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  bool takeAnyOf(std::string_view set) {
    if (at < text.size() && set.find(text[at]) != std::string_view::npos) {
      ++at;
      return true;
    }
    return false;
  }
  // Between minDigits and maxDigits decimal digits.
  std::optional<int> number(size_t minDigits, size_t maxDigits) {
    size_t count = 0;
    int value = 0;
    // Stops at maxDigits and leaves surplus digits unread: for "20240/05" the year reads 2024, and
    // the following separator check then refuses the "0". The callers' limit of four digits also
    // keeps value far from overflow.
    while (at < text.size() && count < maxDigits && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++count;
    }
    // The cursor is not moved back here, so callers give up the whole parse on an empty result.
    if (count < minDigits) return std::nullopt;
    return value;
  }
};

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Month indexes the table and must already be 1 to 12. February has 29 days in 2000 and 2024 but
  // 28 in 1900.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<Clock::time_point> parseRewardTime(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The cursor works on the trimmed view; the fraction loop below indexes text with in.at, so both
  // must stay the same view.
  DateReader in{text};

  const auto year = in.number(4, 4);
  if (!year || !in.takeAnyOf("/-")) return std::nullopt;
  const auto month = in.number(1, 2);
  if (!month || !in.takeAnyOf("/-")) return std::nullopt;
  const auto day = in.number(1, 2);
  if (!day) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  std::chrono::nanoseconds fraction{0};
  // A date alone is complete and leaves the time at midnight.
  if (!in.done()) {
    if (!in.take('T')) {
      if (!in.take(' ')) return std::nullopt;
      while (in.take(' ')) {
      }
    }
    const auto h = in.number(1, 2);
    if (!h || !in.take(':')) return std::nullopt;
    const auto m = in.number(1, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (in.take(':')) {
      const auto s = in.number(1, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (in.take('.')) {
        // The first digit after the dot is worth 100,000,000 ns, so ".25" adds 200,000,000 and
        // 50,000,000. After nine digits scale is 0, and further digits are accepted but add
        // nothing.
        long long scale = 100'000'000;
        size_t digits = 0;
        while (!in.done() && text[in.at] >= '0' && text[in.at] <= '9') {
          fraction += std::chrono::nanoseconds((text[in.at] - '0') * scale);
          scale /= 10;
          ++in.at;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
      }
    }
    if (!in.done()) return std::nullopt;
  }

  // The month range is tested before daysInMonth runs, which protects its table index. These
  // checks must precede mktime, which would normalise 2023/02/30 to 2 March instead of refusing
  // it.
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 2024/05 becomes 124 and 4.
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the time zone rules decide whether summer time applied then
  const std::time_t seconds = std::mktime(&local);
  return Clock::from_time_t(seconds) + std::chrono::duration_cast<Clock::duration>(fraction);
}

std::optional<Clock::time_point> readLastRewardTime(const ProfileStore& store) {
  const StringKey key = lastRewardTime();
  // A missing entry is normal for a fresh profile and returns without the warning below.
  if (!key.present(store)) return std::nullopt;
  const std::string text = key.read(store);
  auto t = parseRewardTime(text);
  if (!t) {
    spdlog::warn("profile entry '{}' holds '{}', which is not a date and time like "
                 "2024/05/31 18:04:05; the daily reward treats it as never claimed",
                 key.name, displayBytes(text));
  }
  return t;
}

void writeLastRewardTime(ProfileStore& store, Clock::time_point t) {
  // Fractions of a second are lost, so the time read back can be slightly earlier than t.
  lastRewardTime().write(store, formatRewardTime(t));
}

std::uint64_t localTicks(Clock::time_point t) {
  using namespace std::chrono;
  const auto whole = floor<seconds>(t);
  // This variable hides std::chrono::seconds from here on, so floor<seconds> has to come before
  // it.
  const std::time_t seconds = Clock::to_time_t(whole);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is the offset east of UTC in seconds, summer time included: at UTC+2 it adds 7200.
  const std::int64_t localSeconds = static_cast<std::int64_t>(seconds) + local.tm_gmtoff;
  // The floor above keeps this remainder non-negative. Half a second is 500,000,000 ns, or
  // 5,000,000 ticks.
  const std::int64_t subTicks = duration_cast<nanoseconds>(t - whole).count() / 100;
  const std::int64_t ticks =
      kTicksAtUnixEpoch + localSeconds * static_cast<std::int64_t>(kTicksPerSecond) + subTicks;
  // A time before year 1 would turn into a huge number in the unsigned result, so it becomes 0.
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

std::uint64_t parseChestTicks(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  std::uint64_t ticks = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // Refuses trailing text and numbers beyond 64 bits. Leading zeros pass, unlike in
  // computedKeyNumber: "007" reads as 7.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return ticks;
}

std::uint64_t readLastChestOpened(const ProfileStore& store) {
  return parseChestTicks(lastChestOpened().read(store));
}

void writeLastChestOpened(ProfileStore& store, std::uint64_t ticks) {
  // Stored as text because a tick count is far beyond the range of an int entry.
  lastChestOpened().write(store, std::to_string(ticks));
}

}  // namespace cb::keys
