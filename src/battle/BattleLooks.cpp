/*
 * Turns a battle object's tag into a drawing side and an animator state's name into a pose.
 * unitLook applies both to one unit: the side is set once, from the tag at the time of the call,
 * while poseOfBattleState is handed over as a function pointer. No state is kept here.
 */
#include "battle/BattleLooks.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "platform/core/SceneObject.h"

namespace cb {

DrawSide sideOfTag(std::string_view tag) {
  // The two-player battle colours Player 1 red and Player 2 blue, as its health and strength
  // bars are: the colours of the enemy and of the player here.
  if (tag == "Knight" || tag == "Player Castle" || tag == "Player 2 unit" || tag == "Player 2 castle")
    return DrawSide::Player;
  if (tag == "Enemy" || tag == "Enemy Castle" || tag == "Player 1 unit" || tag == "Player 1 castle")
    return DrawSide::Enemy;
  return DrawSide::Neutral;
}

UnitAction poseOfBattleState(std::string_view state) {
  std::string name(state);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const auto has = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return name.find(w) != std::string::npos; });
  };
  // Words match anywhere in the name and the first group wins: "RunAttack" shows Attack, not Walk.
  if (has({"die", "death", "dead"})) return UnitAction::Dead;
  if (has({"attack", "shoot", "strike", "fight"})) return UnitAction::Attack;
  if (has({"spawn", "cast", "summon"})) return UnitAction::Cast;
  if (has({"walk", "run", "move"})) return UnitAction::Walk;
  return UnitAction::Idle;
}

Drawable& unitLook(SceneObject& unit) {
  Drawable& d = Drawable::of(unit, DrawShape::Unit);
  // A neutral tag leaves the drawable's present side alone.
  if (const DrawSide side = sideOfTag(unit.tag()); side != DrawSide::Neutral) d.side = side;
  d.poseOfState = &poseOfBattleState;
  return d;
}

}  // namespace cb
