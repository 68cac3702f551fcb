#include "frontend/LoadingBar.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"

namespace cb {

namespace {

// A scene load reports 0 to 0.9 until the scene activates; a following bar shows that as 0 to 1.
constexpr float kLoadedProgress = 0.9f;

// A paced bar counts in whole percent, so that its labels never drift off whole numbers.
float fillOf(int percent) { return float(percent) / 100.f; }

}  // namespace

Routine loadWithBar(LoadingBar how, int buildIndex, std::shared_ptr<SceneLoad>& load, float* creepPoint) {
  // 1. The loading panel with an empty bar.
  if (how.onPhysicsStep) co_await fixedStep();
  setActive(how.panel, true);
  setFill(how.bar, 0.f);

  // 2. A bar that follows the load: the load's progress, once a frame after the delay.
  if (how.followLoad) {
    load = SceneManager::loadSceneAsync(buildIndex);
    co_await wait(how.followDelaySeconds);
    while (!load->isDone()) {
      const float progress = load->progress();
      setFill(how.bar, std::clamp(progress / kLoadedProgress, 0.f, 1.f));
      spdlog::debug("{}", progress);
      co_await nextFrame();
    }
    co_return;
  }

  // 3. A paced bar: the creep to a random point before the scene is asked for.
  int percent = 0;
  if (how.creepMin < how.creepMax) {
    const float point = Random::range(how.creepMin, how.creepMax);
    if (creepPoint) *creepPoint = point;
    while (fillOf(percent) < point) {
      if (how.onStep) how.onStep(percent);
      ++percent;
      setFill(how.bar, fillOf(percent));
      co_await wait(how.slowStepSeconds);
    }
  }
  // 4. The rest of the bar at the fast pace, whatever the load's progress.
  load = SceneManager::loadSceneAsync(buildIndex);
  while (percent < 100) {
    if (how.onStep) how.onStep(percent);
    ++percent;
    setFill(how.bar, fillOf(percent));
    co_await wait(how.fastStepSeconds);
  }
  // 5. Still here with a full bar: the load is slow, or failed.
  co_await until([&load] { return load->isDone(); });
}

}  // namespace cb
