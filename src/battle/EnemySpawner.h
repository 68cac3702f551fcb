#pragma once
// EnemySpawner: endless enemy waves, each larger than the last, drawn at random
// from a list of enemy templates and placed at the scene's spawn points.

#include <vector>

#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class EnemySpawner : public Component {
 public:
  std::vector<Template> enemies;
  int startEnemyCount = 3;      ///< Units in the next wave; grows after every wave.
  float spawnWait = 1;          ///< Seconds between two units of a wave.
  int waveWait = 20;            ///< Seconds between waves.
  int startWait = 10;           ///< Seconds before the first wave.
  int extraEnemiesPerWave = 1;  ///< Growth of the wave size after each wave (may be 0 or negative).
  bool randomSpawnPositions = false;
  Ref<SceneObject> enemyParent;
  std::vector<Ref<SceneObject>> spawnObjects;
  int currentSpawnPosition = 0;

  void onCreate() override;
  void onFirstFrame() override;

 private:
  Routine waves();
};

}  // namespace cb
