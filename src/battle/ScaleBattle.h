#pragma once
// ScaleBattle: a generated battle of N units against N on the real battle
// scene, for measuring the battle at scale and for checking that it plays the
// same whichever target search the units use.
//
// The battle scene is loaded with a campaign level as the game loads it (the
// Manager, the deployment, the interface and the cameras all run), the
// opening plays out, and the level's own castles and army are replaced by a
// generated field:
//   - the ground grows, where the armies need it, to hold two blocks of
//     N units `spacing` apart, at most `maxColumns` wide;
//   - each side gets `castlesPerSide` castles behind its army;
//   - each army is drawn unit by unit from the shipped unit templates with the
//     game's seeded generator: melee types (knight, spearman, lancer,
//     berserker, paladin), archers (archer, crossbowman) and wizards in the
//     shares below, melee in the front rows, archers behind, wizards last;
//   - the two front rows face each other `gap` apart across the middle, the
//     player's army at negative z, as in the campaign.
// The crowd is given room for both armies and the skeletons their wizards
// raise. Then the fight button is pressed (startFight) and the armies march,
// meet and fight. The same seed gives the same battle, frame for frame.
//
//   Engine engine(EngineOptions{true, seed, {}});
//   ScaleBattle battle(engine, {.perSide = 500});
//   battle.startFight();
//   battle.runUntilEngaged();
//   battle.runFor(20.f);
//   const ScaleBattle::Standing s = battle.standing();

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace cb {

class Character;
class Engine;
class SceneObject;
class Manager;
class Scene;

struct ScaleBattleOptions {
  int perSide = 100;         ///< Units in each army. [Limit: >= 0]
  int level = 0;             ///< Campaign level whose scene set-up (rewards, mission) the battle runs with. [Limit: >= 0]
  float spacing = 2.f;       ///< Units between neighbours in an army's block. [Limit: >= 1]
  int maxColumns = 100;      ///< Units across a row, at most. [Limit: >= 1]
  float gap = 20.f;          ///< Between the two front rows at the start, units. [Limit: > 0]
  int castlesPerSide = 2;    ///< [Limit: 1 to 4]
  float meleeShare = 0.6f;   ///< Of each army; archers take archerShare and wizards the rest. [Limit: 0 to 1]
  float archerShare = 0.3f;  ///< [Limit: 0 to 1 - meleeShare]
};

/// The generated battle cannot be set up; the message says what is missing.
struct ScaleBattleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScaleBattle {
 public:
  /// How the battle stands at one moment.
  struct Standing {
    int playerUnits = 0, enemyUnits = 0;  ///< Fighting units (skeletons included).
    int enemiesKilled = 0, playersKilled = 0;
    float playerCastleLives = 0, enemyCastleLives = 0;  ///< Summed over standing castles.
    double fightSeconds = 0;
    bool victory = false, gameOver = false;
    std::uint64_t frames = 0;
    bool operator==(const Standing&) const = default;
    std::string describe() const;
  };

  static constexpr float kFrameSeconds = 1.f / 60.f;  ///< The headless battle's fixed frame.

  /// Loads the battle scene into `engine` (its scene is replaced) and deploys both armies; the
  /// fight has not started yet. Throws ScaleBattleError when the scene or a template is missing.
  ScaleBattle(Engine& engine, const ScaleBattleOptions& options);

  /// Presses the fight button, as the player does.
  void startFight();
  /// One frame on the fixed clock.
  void frame();
  /// Runs frames until the armies are engaged: two seconds after the first unit was hurt (or
  /// `maxSeconds` of fight time). False when no unit was hurt within that time.
  bool runUntilEngaged(float maxSeconds = 60.f);
  /// Runs `seconds` of frames, stopping early once the battle is decided.
  void runFor(float seconds);
  bool decided() const;

  Standing standing() const;
  const ScaleBattleOptions& options() const { return options_; }
  Engine& engine() { return engine_; }

  /// The units fighting now (a living behaviour): the player's, then the enemy's, in the scene's order.
  static std::vector<const Character*> fightingUnits(Scene& scene);
  /// Runs the target search of each of `units` on the scene as it stands, with the search the
  /// units use (Character::targetSearch), as a frame does (the indexed one works out every unit's
  /// nearest enemy at once first), and changes no target: for timing the search on its own (the
  /// units are found beforehand, as a frame has them at hand). Returns how many found a target.
  static int searchAllTargets(Scene& scene, const std::vector<const Character*>& units);

 private:
  void openDeployment();
  void layOutField();
  void deployArmies();
  bool anyoneHurt() const;

  Engine& engine_;
  ScaleBattleOptions options_;
  Manager* manager_ = nullptr;
  SceneObject* levelObject_ = nullptr;
  int rows_ = 0, columns_ = 0;
  float fieldHalfDepth_ = 100.f;
};

}  // namespace cb
