#pragma once
// What one battle adds to the player's lifetime statistics, the figures of the
// statistics page (StatsManager): battles played, kills, most kills in one
// battle, seconds of battle time, and the rating that selects the rank.
//
// The rating rule: a victory earns kRatingPerVictory points and a defeat
// costs kRatingPerDefeat, never going below 0. With the rank table's borders
// at 1000, 2000 and 3500, a player who wins two battles in three climbs one
// rank about every 50 to 75 battles.

namespace cb {

class ProfileStore;

struct BattleRecord {
  bool won = false;
  int kills = 0;        ///< Enemy units killed in the battle. [Limit: >= 0]
  double seconds = 0;   ///< From the battle's first frame to its end, on the game clock. [Limit: >= 0]
};

inline constexpr int kRatingPerVictory = 40;
inline constexpr int kRatingPerDefeat = 20;

/// The rating after a battle: up by kRatingPerVictory for a win, down by kRatingPerDefeat for a
/// defeat, never below 0.
int ratingAfter(int rating, bool won);

/// Adds the battle to "RoundsPlayed", "TotalKills", "MostKills" (when it beats it), "TotalTime"
/// (whole seconds) and "Rankings", and saves.
void recordBattle(ProfileStore& store, const BattleRecord& battle);

}  // namespace cb
