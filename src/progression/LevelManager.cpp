#include "progression/LevelManager.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "frontend/BGM.h"
#include "frontend/LoadingBar.h"
#include "frontend/SceneTable.h"
#include "frontend/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

bool LevelManager::selected = false;
int LevelManager::LevelId = 0;

namespace {

// The battle load first runs the bar slowly to a random point in this range, so that the hints
// can be read, and only then starts loading.
constexpr float kLoadTargetMin = 0.19f;
constexpr float kLoadTargetMax = 0.31f;
constexpr float kSlowStepSeconds = 0.1f;
constexpr float kFastStepSeconds = 0.005f;
constexpr float kAdDelaySeconds = 0.7f;
constexpr float kStarBarDelaySeconds = 0.5f;

// The bars count in whole percent so that labels never drift off whole numbers.
float fillOf(int percent) { return float(percent) / 100.f; }


}  // namespace

int LevelManager::hintIndex(float fill) {
  if (fill < 0.2f) return 0;
  if (fill < 0.4f) return 1;
  if (fill < 0.6f) return 2;
  if (fill < 0.8f) return 3;
  if (fill < 1.f) return 4;
  return -1;
}

// ---- Hooks -------------------------------------------------------------------------------------

void LevelManager::onEnable() { callLater("diaoyong", kAdDelaySeconds); }

void LevelManager::onFirstFrame() {
  ProfileStore& store = object().scene().engine().profile();
  LevelId = 0;

  // Level buttons: their count and the outline colour they return to.
  tLevels = int(Levels.size());
  if (Levels.empty() || !Levels[0]) {
    spdlog::error("level selection '{}': 'Levels' lists no level buttons; add the buttons in level order",
                  object().path());
  } else if (const Outline* outline = Levels[0]->get<Outline>()) {
    baseColor = outline->effectColor;
  } else {
    spdlog::error("level selection '{}': level button '{}' has no Outline to highlight it with",
                  object().path(), Levels[0]->path());
  }
  if (int(loadingHints.size()) < kHintCount)
    spdlog::error("level selection '{}': 'loadingHints' has {} texts; the loading bar needs {}",
                  object().path(), loadingHints.size(), kHintCount);

  // Totals. A fresh profile counts no unlocked level here, although its first button is open.
  // Winning the last level unlocks one past the end; the count stops at the number of levels.
  const int unlocked = keys::ulevels(keys::UnlockedLevelsReader::LevelSelectionTotals).read(store);
  const int shownUnlocked = std::clamp(unlocked, 0, tLevels);
  setText(LevelsText, std::to_string(shownUnlocked) + " / " + std::to_string(tLevels));
  starsEarned_ = 0;
  for (int i = 0; i < shownUnlocked; ++i) starsEarned_ += keys::levelStars(i).read(store);
  const int starsPossible = 3 * tLevels;
  startRoutine(fillBAR(starsEarned_, starsPossible));
  setText(TrophyText, std::to_string(starsEarned_) + " / " + std::to_string(starsPossible));
  setText(T_Cash, std::to_string(keys::coins(keys::CoinsReader::LevelSelection).read(store)));
}

void LevelManager::onPhysicsStep() {
  if (selected) SelectLevel();
}

// ---- Button handlers -----------------------------------------------------------------------------

void LevelManager::SelectLevel() {
  selected = false;
  BGM::click();
  if (nextbtn) nextbtn->setActive(true);
  for (const Ref<SceneObject>& level : Levels)
    if (level)
      if (Outline* outline = level->get<Outline>()) outline->effectColor = baseColor;
  if (LevelId < 0 || LevelId >= int(Levels.size()) || !Levels[std::size_t(LevelId)]) {
    spdlog::error("level selection '{}': level {} was chosen but there are only {} level buttons",
                  object().path(), LevelId, Levels.size());
    return;
  }
  if (Outline* outline = Levels[std::size_t(LevelId)]->get<Outline>()) outline->effectColor = kYellow;
}

void LevelManager::next() {
  if (loadStarted_) return;  // a second press while the battle loads
  keys::markFirstTime(object().scene().engine().profile(), keys::levelSelection());
  BGM::click();
  loadStarted_ = true;
  startRoutine(WaitandLoad(kBattleScene));
}

void LevelManager::back() {
  if (loadStarted_) return;
  BGM::click();
  loadStarted_ = true;
  startRoutine(WaitandLoad(kMainMenuScene));
}

void LevelManager::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

// ---- Routines --------------------------------------------------------------------------------------

Routine LevelManager::fillBAR(int a, int b) {
  // 1. Empty bar, then a short pause before it fills.
  if (ProgressFill) ProgressFill->setFillAmount(0.f);
  co_await wait(kStarBarDelaySeconds);
  if (b <= 0) co_return;
  // 2. The share of all stars earned.
  const float p = float(a) / float(b);
  // 3. Two percent per physics step until the bar reaches it.
  for (int percent = 0; fillOf(percent) < p;) {
    percent += 2;
    if (ProgressFill) ProgressFill->setFillAmount(fillOf(percent));
    setText(ProgressText, std::to_string(percent) + " %");
    co_await fixedStep();
  }
}

void LevelManager::showLoadingStep(int percent, bool withHint) {
  setText(loadingProgressText, std::to_string(percent) + "%");
  if (!withHint) return;
  const int hint = hintIndex(fillOf(percent));
  if (hint >= 0 && hint < int(loadingHints.size())) setText(loadingHintText, LanguageManager::getLanguageText(loadingHints[std::size_t(hint)]));
}

Routine LevelManager::WaitandLoad(int sceneToLoad) {
  // From a physics step. The battle: the bar creeps to a random point with the hints before the
  // load starts. Then the rest of the bar at a fast pace; the new scene replaces this one as soon
  // as it is loaded.
  const bool battle = sceneToLoad > kMainMenuScene;
  LoadingBar bar;
  bar.panel = loading;
  bar.bar = sliderBar;
  if (battle) {
    bar.creepMin = kLoadTargetMin;
    bar.creepMax = kLoadTargetMax;
  }
  bar.slowStepSeconds = kSlowStepSeconds;
  bar.fastStepSeconds = kFastStepSeconds;
  bar.onStep = [this, battle](int percent) { showLoadingStep(percent, battle); };
  co_await loadWithBar(std::move(bar), sceneToLoad, load_, &loadTarget_);
  // Still here: the load is slow or failed. A failed load leaves the screen usable again.
  if (load_->failed()) {
    spdlog::error("level selection: scene {} could not be loaded; staying on level selection", sceneToLoad);
    if (loading) loading->setActive(false);
    loadStarted_ = false;
  }
}

CB_COMPONENT(LevelManager, t) {
  t.field("loading", &LevelManager::loading);
  t.field("nextbtn", &LevelManager::nextbtn);
  t.field("T_Cash", &LevelManager::T_Cash);
  t.field("Levels", &LevelManager::Levels);
  t.field("LevelsText", &LevelManager::LevelsText);
  t.field("TrophyText", &LevelManager::TrophyText);
  t.field("ProgressText", &LevelManager::ProgressText);
  t.field("ProgressFill", &LevelManager::ProgressFill);
  t.field("sliderBar", &LevelManager::sliderBar);
  t.field("loadingProgressText", &LevelManager::loadingProgressText);
  t.field("loadingHintText", &LevelManager::loadingHintText);
  t.field("loadingHints", &LevelManager::loadingHints);
  t.method("SelectLevel", &LevelManager::SelectLevel);
  t.method("next", &LevelManager::next);
  t.method("back", &LevelManager::back);
  t.method("diaoyong", &LevelManager::diaoyong);
}

}  // namespace cb
