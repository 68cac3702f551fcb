#pragma once
// The game's scenes by build index, in the order of the scene table (assets/scenes/table.json).

namespace cb {

inline constexpr int kStartupScene = 0;         ///< the start-up splash
inline constexpr int kMainMenuScene = 1;        ///< the main menu
inline constexpr int kLevelSelectionScene = 2;  ///< the level selection
inline constexpr int kBattleScene = 3;          ///< the single-player battle
inline constexpr int kCharacterScene = 4;       ///< the unit characters
inline constexpr int kMatchScene = 5;           ///< the two-player battle

}  // namespace cb
