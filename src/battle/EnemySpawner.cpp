/*
 * Collects the tagged spawn points on creation, then runs one endless routine that creates units
 * at them, wave after wave. The wave size and the current point live in fields, so they carry over
 * from one wave to the next.
 */
#include "battle/EnemySpawner.h"

#include "battle/Tags.h"
#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"

namespace cb {

void EnemySpawner::onCreate() {
  enemyParent = object().scene().createObject("Enemies");
  spawnObjects.clear();
  for (SceneObject* o : object().scene().findAllWithTag(tags::kEnemySpawnPosition)) spawnObjects.emplace_back(o);
}

void EnemySpawner::onFirstFrame() {
  currentSpawnPosition = 0;
  startRoutine(waves());
}

Routine EnemySpawner::waves() {
  Scene& scene = object().scene();
  co_await wait(float(startWait));
  for (;;) {
    // 1. One wave, unit by unit.
    for (int i = 0; i < startEnemyCount; ++i) {
      const int points = int(spawnObjects.size());
      // Without templates, points or a valid current point the unit is skipped, but its wait still
      // runs.
      if (!enemies.empty() && points > 0 && currentSpawnPosition < points && spawnObjects[std::size_t(currentSpawnPosition)]) {
        const int pick = Random::range(0, int(enemies.size()));
        const Transform& at = spawnObjects[std::size_t(currentSpawnPosition)]->transform;
        SceneObject* unit = scene.createFrom(enemies[std::size_t(pick)], at.position(), at.rotation());
        if (enemyParent) unit->setParent(enemyParent.get());
      }
      // Drawn after the unit is placed, so the first unit uses point 0 even in random mode.
      if (randomSpawnPositions && points > 0) currentSpawnPosition = Random::range(0, points);
      co_await wait(spawnWait);
    }
    // 2. In turn, the next wave comes from the next point.
    if (!randomSpawnPositions && !spawnObjects.empty())
      currentSpawnPosition = (currentSpawnPosition + 1) % int(spawnObjects.size());
    // Starting at 3 with 1 extra gives waves of 3, 4, 5; a negative step shrinks them until the
    // loop creates nothing.
    startEnemyCount += extraEnemiesPerWave;
    co_await wait(float(waveWait));
  }
}

CB_COMPONENT(EnemySpawner, t) {
  t.field("enemies", &EnemySpawner::enemies);
  t.field("startEnemyCount", &EnemySpawner::startEnemyCount);
  t.field("spawnWait", &EnemySpawner::spawnWait).atLeast(0);
  t.field("waveWait", &EnemySpawner::waveWait).atLeast(0);
  t.field("startWait", &EnemySpawner::startWait).atLeast(0);
  t.field("extraEnemiesPerWave", &EnemySpawner::extraEnemiesPerWave);
  t.field("randomSpawnPositions", &EnemySpawner::randomSpawnPositions);
}

}  // namespace cb
