/*
 * Folds one battle into the stored lifetime figures, bringing negative or non-finite input to zero
 * first and saving once after all the writes.
 */
#include "progression/BattleRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/store/ProfileStore.h"
#include "progression/ProfileKeys.h"

namespace cb {

int ratingAfter(int rating, bool won) {
  // Computed in long long so that a win near the int maximum cannot overflow; a defeat at 10 gives
  // -10, clamped to 0.
  const long long next = (long long)std::max(rating, 0) + (won ? kRatingPerVictory : -kRatingPerDefeat);
  return int(std::clamp<long long>(next, 0, std::numeric_limits<int>::max()));
}

void recordBattle(ProfileStore& store, const BattleRecord& battle) {
  const int kills = std::max(battle.kills, 0);
  const double seconds = std::isfinite(battle.seconds) ? std::max(battle.seconds, 0.0) : 0.0;
  keys::roundsPlayed().add(store, 1);
  keys::totalKills().add(store, kills);
  keys::mostKills().raiseTo(store, kills);
  // Capped before the cast, since converting an out-of-range double to int is undefined; 95.7
  // seconds add 95.
  keys::totalTime().add(store, int(std::min(std::floor(seconds), double(std::numeric_limits<int>::max()))));
  keys::rankings().write(store, ratingAfter(keys::rankings().read(store), battle.won));
  store.save();
}

}  // namespace cb
