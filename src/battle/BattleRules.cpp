/*
 * Turns plain numbers into battle texts and count-up steps, keeping no state between calls.
 */
#include "battle/BattleRules.h"

namespace cb {

std::string formatBattleClock(float t) {
  const int s = int(t);
  const int minutes = s / 60, seconds = s % 60;
  std::string out = (s < 600 ? "0" : "") + std::to_string(minutes) + " : ";
  out += (seconds < 10 ? "0" : "") + std::to_string(seconds);
  return out;
}

std::string missionText(int kills, int seconds) {
  if (kills > 0 && seconds > 0)
    return "- Kill " + std::to_string(kills) + " enemies. \n- Battle at least " + std::to_string(seconds) + " seconds.";
  if (kills > 0) return "Kill " + std::to_string(kills) + " enemies.";
  if (seconds > 0) return "Battle at least " + std::to_string(seconds) + " seconds.";
  return {};
}

CoinCountStep victoryCoinStep(int d) {
  // Each amount is below its band's lower bound, so a step cannot pass the reward: d = 2001 takes
  // 500 and leaves 1501.
  if (d >= 2001) return {500, 0.03f};
  if (d >= 1001) return {200, 0.03f};
  if (d >= 501) return {100, 0.03f};
  if (d >= 101) return {50, 0.02f};
  if (d >= 11) return {10, 0.01f};
  return {1, 0.01f};
}

// From d = 23 one step of 5 leaves 18, four of 2 leave 10, then single points finish.
int victoryXpStep(int d) { return d >= 21 ? 5 : d >= 11 ? 2 : 1; }

}  // namespace cb
