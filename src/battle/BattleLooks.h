#pragma once
// How the battle's objects tell the renderer what they look like: the side a
// tag stands for, and what the units' animation states show. Units, castles,
// ruins and arrows each keep their Drawable up to date through these.

#include <string_view>

#include "platform/render/Drawable.h"

namespace cb {

/// "Knight", "Player Castle" and, in the two-player battle, Player 2's (blue) "Player 2 unit",
/// "Player 2 castle" wear the player's colour; "Enemy", "Enemy Castle" and Player 1's (red)
/// "Player 1 unit", "Player 1 castle" the enemy's; others neither.
DrawSide sideOfTag(std::string_view tag);

/// The pose an animator state of the battle's unit controllers shows, by the words
/// in its name ("Attack", "Shoot", "Die", "Walk", "Cast", ...), case-insensitive.
UnitAction poseOfBattleState(std::string_view state);

/// The unit's Drawable: added when missing, its side from the tag where the tag
/// names one, its pose read from the battle's animation states.
Drawable& unitLook(SceneObject& unit);

}  // namespace cb
