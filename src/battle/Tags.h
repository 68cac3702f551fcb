#pragma once
// The battle's tags, written here once; scene files and templates carry the same strings.

namespace cb::tags {

inline constexpr const char* kPlayerUnit = "Knight";                   ///< a unit of the player's army
inline constexpr const char* kEnemyUnit = "Enemy";                     ///< a unit of the enemy army
inline constexpr const char* kPlayerCastle = "Player Castle";          ///< a standing castle of the player
inline constexpr const char* kEnemyCastle = "Enemy Castle";            ///< a standing castle of the enemy
inline constexpr const char* kBattleGround = "Battle ground";          ///< the ground units walk and are placed on
inline constexpr const char* kEnemySpawnPosition = "Enemy spawn position";  ///< where enemy waves come in
/// No tag at all: fallen units and castles drop theirs, so that searches and counts pass them by.
inline constexpr const char* kUntagged = "Untagged";

}  // namespace cb::tags
