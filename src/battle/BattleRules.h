#pragma once
// Small rules of the battle that are pure functions of their inputs: the clock
// text, the mission text and the steps of the end screens' count-ups.

#include <string>

namespace cb {

/// "mm : ss" of whole fight seconds; minutes get a leading 0 below 600 s, seconds below 10
/// (75.4 s gives "01 : 15", 605 s "10 : 05", 3725 s "62 : 05").
std::string formatBattleClock(float seconds);

/// The mission text of a level that is not about destroying castles; empty when neither target is set.
std::string missionText(int killTarget, int timeTarget);

/// One step of the victory screen's coin count-up: the amount and the wait after it, for
/// d = reward - counter (> 0).
struct CoinCountStep {
  int amount;
  float wait;
};
CoinCountStep victoryCoinStep(int d);
/// The victory screen's experience step for d = reward - counter (> 0): 5, 2 or 1.
int victoryXpStep(int d);

}  // namespace cb
