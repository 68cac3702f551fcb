/*
 * Computes a level's experience and coin rewards as clamped quadratics, in 64-bit arithmetic until
 * the final narrowing to int.
 */
#include "progression/LevelRewards.h"

#include <algorithm>

namespace cb {

int levelXpReward(int levelId) {
  const long long n = levelId + 1;
  return int(std::clamp(5 * n * n + 20, 0LL, 300LL));
}

int levelCoinsReward(int levelId) {
  const long long n = levelId + 1;
  const long long cap = 5000LL * std::clamp(levelId / 10 + 1, 1, 5);
  return int(std::clamp(100 * n * n + 100, 0LL, cap));
}

}  // namespace cb
