#pragma once
// The rewards of a campaign level, a function of its 0-based index alone.
// Level selection shows them and the battle end credits them, so both call these.

namespace cb {

/// Experience for winning level `levelId`: 5·n² + 20 with n = levelId + 1, at most 300.
int levelXpReward(int levelId);
/// Coins for winning level `levelId`: 100·n² + 100, capped at 5000 per started decade of levels
/// (5000 for ids 0-9, 10000 for 10-19, ..., 25000 from 40 on).
int levelCoinsReward(int levelId);

}  // namespace cb
