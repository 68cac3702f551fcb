#pragma once

// The key catalogue of the player profile: every key the game stores, its kind and what an
// absent key reads as for each reader. This is the only saved-data format of the game, so keys
// are only ever added here, never renamed or given another kind.
//
// Game code reaches an entry through the helper named after it, e.g.
//   keys::levelStars(i).raiseTo(store, stars);  store.save();
//   int coins = keys::coins(keys::CoinsReader::LevelSelection).read(store);
// The helpers do not save; every writer saves right after its writes.
//
// Names: n is a unit type id (its index in the roster), i a 0-based level index, s a deck slot
// index and a an achievement id; all are non-negative.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/ProfileStore.h"

namespace cb::keys {

/// `prefix` immediately followed by `number` in decimal, with no separator and no leading zeros
/// ("P" and 3 give "P3"). Throws std::invalid_argument for a negative number: no computed key
/// has one, so it can only come from a bug upstream.
std::string computedKey(std::string_view prefix, int number);
/// The number of a computed key with this prefix ("levelStars12" gives 12), or nothing when the
/// key is not the prefix followed by a canonical non-negative decimal number that fits an int.
std::optional<int> computedKeyNumber(std::string_view key, std::string_view prefix);

/// An int entry with the default its reader uses.
struct IntKey {
  std::string name;
  int absent = 0;

  int read(const ProfileStore& store) const { return store.getInt(name, absent); }
  void write(ProfileStore& store, int value) const { store.setInt(name, value); }
  bool present(const ProfileStore& store) const { return store.hasKey(name); }
  /// Counter or balance change: read with the default, write the sum.
  void add(ProfileStore& store, int delta) const;
  /// Best value: writes `value` only when it is higher than what the key reads. Returns whether
  /// it wrote.
  bool raiseTo(ProfileStore& store, int value) const;
};

/// A float entry with the default its reader uses.
struct FloatKey {
  std::string name;
  float absent = 0.f;

  float read(const ProfileStore& store) const { return store.getFloat(name, absent); }
  void write(ProfileStore& store, float value) const { store.setFloat(name, value); }
  bool present(const ProfileStore& store) const { return store.hasKey(name); }
};

/// A string entry with the default its reader uses.
struct StringKey {
  std::string name;
  std::string absent;

  std::string read(const ProfileStore& store) const { return store.getString(name, absent); }
  void write(ProfileStore& store, const std::string& value) const { store.setString(name, value); }
  bool present(const ProfileStore& store) const { return store.hasKey(name); }
};

/// A flag is an int entry holding 1 for yes; absent reads as 0.
constexpr int kFlagSet = 1;

// ---- Currency and experience -----------------------------------------------------------------

/// Who reads "Coins": a fresh profile shows 500 coins where the battle end credits a reward and
/// where level selection shows the balance, and 0 everywhere else.
enum class CoinsReader {
  BattleEnd,       ///< 500
  LevelSelection,  ///< 500
  Other,           ///< 0: main menu, card screens, upgrade, unit purchase, reward box, chests
};
/// "Coins": the player's coins.
IntKey coins(CoinsReader reader);
/// The balance a new player starts with, the one the battle end and level selection read for a
/// profile without coins.
constexpr int kStartingCoins = 500;
/// Writes the starting balance into a profile that has no "Coins" yet (and saves), so that every
/// screen shows the same number whatever its reader's default; true when it wrote.
bool settleStartingBalance(ProfileStore& store);
/// "Xp": experience gathered toward the next player level (absent 0).
IntKey xp();
/// "XpLevel": the player's level (absent 1).
IntKey xpLevel();

// ---- Campaign levels -------------------------------------------------------------------------

/// Who reads "ulevels": level buttons, battle end and statistics see a fresh profile with one
/// unlocked level; the level-selection totals (unlocked count and star sum) see none.
enum class UnlockedLevelsReader {
  LevelButtons,          ///< 1
  BattleEnd,             ///< 1
  Statistics,            ///< 1
  LevelSelectionTotals,  ///< 0
};
/// "ulevels": number of unlocked levels; level i is unlocked when i is less than it.
IntKey ulevels(UnlockedLevelsReader reader);
/// "levelStars" + i: best star count of level i, 0 to 3 (absent 0).
IntKey levelStars(int i);
/// "levelRewarded" + i: flag, the one-time card reward of level i was given.
IntKey levelRewarded(int i);

// ---- Unit types ------------------------------------------------------------------------------

/// Unit types below this id count as unlocked whatever their "uCard" key holds.
constexpr int kAlwaysUnlockedUnitTypes = 8;
/// "uCard" + n: flag, unit type n was unlocked (by the reward track, a purchase or a card reward).
IntKey uCard(int n);
/// Whether unit type n is available: n below 8, or its "uCard" key holds 1.
bool isUnitTypeUnlocked(const ProfileStore& store, int n);
/// "CardsFound" + n: cards of type n collected toward its next upgrade (absent 1).
IntKey cardsFound(int n);
/// "P" + n: level of the player's unit type n (absent 1).
IntKey unitLevel(int n);
/// "Spawned" + n: player units of type n deployed, all battles together (absent 0).
IntKey spawned(int n);
/// "Killed" + n: enemy units of type n killed, all battles together (absent 0).
IntKey killed(int n);

// ---- Battle deck, wins, chests, daily reward, achievements ----------------------------------

/// "DeckCard" + s: unit type id in deck slot s (absent: s itself).
IntKey deckCard(int s);
/// "Victories": battles won in total (absent 0).
IntKey victories();
/// "VictoryChests": wins since the victory chest was last opened (absent 0).
IntKey victoryChests();
/// "LastChestOpened": when the free chest was last opened, as local-clock ticks in decimal
/// text (see readLastChestOpened / writeLastChestOpened).
StringKey lastChestOpened();
/// "lastReward": index 0 to 6 of the last claimed day of the daily reward; a read with the key
/// missing gives 0. The daily-reward screen creates it with kLastRewardRestart.
IntKey lastReward();
/// "lastReward" value meaning the seven-day cycle starts again at day 0.
constexpr int kLastRewardRestart = -1;
/// "lastRewardTime": local time of the last daily-reward claim (see readLastRewardTime /
/// writeLastRewardTime); absent means the day-0 reward is available at once.
StringKey lastRewardTime();
/// "Achievement" + a: flag, the reward of achievement a was claimed.
IntKey achievement(int a);

// ---- Player page -----------------------------------------------------------------------------

/// "SelectedAvatar": index of the chosen avatar picture (absent 0).
IntKey selectedAvatar();
/// "PlayerName": the player's name (absent "").
StringKey playerName();
/// The five statistics below (absent 0) are shown by the statistics page and written by the battle
/// end (recordBattle, BattleRecord.h).
/// "Rankings": rating points, which select the rank.
IntKey rankings();
/// "MostKills": most kills in one battle.
IntKey mostKills();
/// "TotalKills": kills in all battles.
IntKey totalKills();
/// "RoundsPlayed": battles played.
IntKey roundsPlayed();
/// "TotalTime": time played, in seconds.
IntKey totalTime();

// ---- Front end -------------------------------------------------------------------------------

/// "firstTimeReward": flag; while 0 the main menu opens the daily-reward panel. Nothing writes it.
IntKey firstTimeReward();
/// "MusicVolume": music volume, 0 to 1 (absent 0.75).
FloatKey musicVolume();
/// "SfxVolume": sound-effect volume, 0 to 1 (absent 0.75).
FloatKey sfxVolume();
/// "Quality": the engine's graphics quality level chosen in the options (absent 3).
IntKey quality();
/// "DontShowTutorial": flag, the tutorial is not shown.
IntKey dontShowTutorial();
/// "StarRating": stars the player gave in the rating dialog (absent 0).
IntKey starRating();
/// "quarn_gamecenter_day": day of the month (1 to 31) the player last entered the store's game
/// centre (absent 0: never).
IntKey quarnGamecenterDay();
/// "LanguageChoice": the language the player chose for texts and pictures: 0 automatic (Chinese
/// in domestic mode, English otherwise), 1 Chinese, 2 English (absent 0; any other value reads
/// as automatic). Written by the settings menu and by --language; never changes domestic mode's
/// advertising rules.
IntKey languageChoice();

// ---- First-time flags (set once, read by nothing) --------------------------------------------

/// "menuInter": set by the main menu's battle button.
IntKey menuInter();
/// "LevelSelection": set by level selection's next button.
IntKey levelSelection();
/// "PauseBtnAd": set by the battle's pause.
IntKey pauseBtnAd();
/// The first time its action runs, a first-time flag that reads 0 or less is set to 1 and the
/// store saved. Returns whether this was the first time.
bool markFirstTime(ProfileStore& store, const IntKey& flag);

// ---- Settings screen (every key absent reads 0) ----------------------------------------------

IntKey qualityLevel();          ///< "QualityLevel": graphics quality level
IntKey antiAliasing();          ///< "AntiAliasing": sample count 0, 2, 4 or 8
IntKey vsync();                 ///< "Vsync": vertical-sync count
IntKey textureQuality();        ///< "textureQuality": texture size reduction level
IntKey blendWeights();          ///< "blendWeights": choice 0, 1, 2 = 1, 2, 4 bone weights
IntKey anisotropicFiltering();  ///< "anisotropicFiltering": choice 0, 1, 2 = off, on, forced on
IntKey shadowDistance();        ///< "shadowDistance": shadow distance, whole units
IntKey shadowCascades();        ///< "shadowCascades": choice index; the engine gets twice as many
IntKey shadowProjection();      ///< "shadowProjection": choice 0, 1 = close fit, stable fit
FloatKey ambientLight();        ///< "ambientLight": ambient light is grey of this level
FloatKey volume();              ///< "volume": master volume 0 to 1 (0 when muted)
FloatKey camMoveSpeed();        ///< "camMoveSpeed": battle camera move speed
FloatKey camZoomSpeed();        ///< "camZoomSpeed": battle camera zoom speed
FloatKey camMouseSensitivity(); ///< "camMouseSensitivity": battle camera pointer sensitivity
FloatKey camClampAngle();       ///< "camClampAngle": battle camera clamp angle

// ---- Catalogue lookup ------------------------------------------------------------------------

/// The kind the game uses for `key`, for a fixed key or a computed one ("P3"); nothing for a key
/// the game does not know. Tools use it to refuse entries the game would read as absent.
std::optional<ProfileKind> catalogueKind(std::string_view key);

// ---- Time formats ----------------------------------------------------------------------------

using Clock = std::chrono::system_clock;

/// "lastRewardTime" text: local date and time as "yyyy/MM/dd HH:mm:ss" (24-hour clock).
std::string formatRewardTime(Clock::time_point t);
/// Reads a local date and time back. Accepts the format above and the usual variants of it:
/// '-' or '/' between date parts, 'T' or spaces before the time, one- or two-digit fields,
/// no seconds or no time at all (midnight), and a fraction of a second. Nothing when the text
/// is not such a date and time or names one that does not exist (2023/02/30).
std::optional<Clock::time_point> parseRewardTime(std::string_view text);
/// The last claim time; nothing when absent. An unreadable value logs a warning and reads as
/// nothing too, which makes the day-0 reward available, as for a fresh profile.
std::optional<Clock::time_point> readLastRewardTime(const ProfileStore& store);
void writeLastRewardTime(ProfileStore& store, Clock::time_point t);

/// Ticks of 100 ns in a second.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
/// Ticks of the local clock: 100 ns units since 0001-01-01 00:00:00 local time.
std::uint64_t localTicks(Clock::time_point t);
/// "LastChestOpened" text to ticks: the decimal digits of an unsigned 64-bit number; anything
/// else (empty, a sign, spaces, letters, too large) reads as 0.
std::uint64_t parseChestTicks(std::string_view text);
/// When the free chest was last opened, in ticks; absent or unreadable reads as 0 (ready).
std::uint64_t readLastChestOpened(const ProfileStore& store);
void writeLastChestOpened(ProfileStore& store, std::uint64_t ticks);

}  // namespace cb::keys
