#include "frontend/Splash.h"

#include <string>

#include <spdlog/spdlog.h>

#include "frontend/LoadingBar.h"
#include "frontend/SceneTable.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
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
  // From a physics step: the bar creeps in 1 % steps to a random point, the menu is asked for,
  // and the bar runs on at a faster pace; the menu replaces this scene as soon as it is loaded.
  LoadingBar bar;
  bar.panel = Loading;
  bar.bar = sliderBar;
  bar.creepMin = kLoadTargetMin;
  bar.creepMax = kLoadTargetMax;
  bar.slowStepSeconds = kSlowStepSeconds;
  bar.fastStepSeconds = kFastStepSeconds;
  // The bar counts in whole percent, so the label never shows a fraction.
  bar.onStep = [this](int percent) { setText(loadingProgressText, std::to_string(percent) + "%"); };
  co_await loadWithBar(std::move(bar), sceneNum, load_, &loadTarget_);
  // Still here with a full bar: a slow load, or one that failed (already logged).
  if (load_->failed()) spdlog::error("start-up: the main menu (scene {}) could not be loaded", sceneNum);
}

CB_COMPONENT(Splash, t) {
  t.field("waitTime", &Splash::waitTime).atLeast(0);
  t.field("sliderBar", &Splash::sliderBar);
  t.field("Loading", &Splash::Loading);
  t.field("loadingProgressText", &Splash::loadingProgressText);
}

}  // namespace cb
