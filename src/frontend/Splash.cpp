#include "frontend/Splash.h"

#include <string>

#include <spdlog/spdlog.h>

#include "frontend/SceneTable.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// The load starts once the bar has passed a random point in this range, never at once.
constexpr float kLoadTargetMin = 0.19f;
constexpr float kLoadTargetMax = 0.31f;
constexpr float kSlowStepSeconds = 0.01f;
constexpr float kFastStepSeconds = 0.005f;

}  // namespace

void Splash::onFirstFrame() { startRoutine(waitandLoad()); }

Routine Splash::waitandLoad() {
  co_await wait(waitTime);
  startRoutine(LoadNewScene(kMainMenuScene));
}

Routine Splash::LoadNewScene(int sceneNum) {
  // The bar counts in whole percent, so the label never shows a fraction.
  int percent = 0;
  const auto show = [&] {
    if (sliderBar) sliderBar->setFillAmount(float(percent) / 100.f);
  };
  const auto label = [&] {
    if (loadingProgressText) loadingProgressText->text = std::to_string(percent) + "%";
  };

  // 1. Begin on a physics step.
  co_await fixedStep();
  // 2. The loading panel with an empty bar and a random point to reach first.
  if (Loading) Loading->setActive(true);
  show();
  loadTarget_ = Random::range(kLoadTargetMin, kLoadTargetMax);
  // 3. Up to that point in 1 % steps.
  while (float(percent) / 100.f < loadTarget_) {
    label();
    ++percent;
    show();
    co_await wait(kSlowStepSeconds);
  }
  // 4. Load the menu; it replaces this scene as soon as it is loaded.
  load_ = SceneManager::loadSceneAsync(sceneNum);
  // 5. The rest of the bar at a faster pace, whatever the load's progress.
  while (percent < 100) {
    label();
    ++percent;
    show();
    co_await wait(kFastStepSeconds);
  }
  // 6. Still here with a full bar: a slow load, or one that failed (already logged).
  co_await until([this] { return load_->isDone(); });
  if (load_->failed()) spdlog::error("start-up: the main menu (scene {}) could not be loaded", sceneNum);
}

CB_COMPONENT(Splash, t) {
  t.field("waitTime", &Splash::waitTime).atLeast(0);
  t.field("sliderBar", &Splash::sliderBar);
  t.field("Loading", &Splash::Loading);
  t.field("loadingProgressText", &Splash::loadingProgressText);
}

}  // namespace cb
