#include "frontend/MainMenu.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "frontend/BGM.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Browser.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
// A scene load reports 0 to 0.9 until the scene activates; the bar shows that as 0 to 1.
constexpr float kLoadedProgress = 0.9f;
constexpr float kBarDelaySeconds = 0.2f;
}  // namespace

void MainMenu::onFirstFrame() {
  UpdateCoins();
  if (keys::firstTimeReward().read(object().scene().engine().profile()) == 0) startRoutine(ShowReward());
}

void MainMenu::onFrame() { UpdateCoins(); }

Routine MainMenu::ShowReward() {
  co_await wait(kRewardDelaySeconds);
  if (_gDailyRewards) _gDailyRewards->setActive(true);
}

void MainMenu::UpdateCoins() {
  const int coins = keys::coins(keys::CoinsReader::Other).read(object().scene().engine().profile());
  if (coinText) coinText->text = std::to_string(coins);
}

void MainMenu::StartBattle() {
  if (loadStarted_) return;  // a second press while level selection loads
  if (Loading) Loading->setActive(true);
  BGM::click();
  keys::markFirstTime(object().scene().engine().profile(), keys::menuInter());
  loadStarted_ = true;
  startRoutine(LoadNewScene(kLevelSelectionScene));
}

void MainMenu::UpgradeCards() {
  BGM::click();
  if (upgradeCardsPanel) upgradeCardsPanel->setActive(true);
}

void MainMenu::AllCharacters() {
  if (loadStarted_) return;
  if (Loading) Loading->setActive(true);
  BGM::click();
  loadStarted_ = true;
  startRoutine(LoadNewScene(kCharacterScene));
}

void MainMenu::MoreGames() {
  if (moreGamesUrl.empty())
    spdlog::error("main menu '{}': 'moreGamesUrl' is not set; there is no store page to open", object().path());
  else
    Browser::openUrl(moreGamesUrl);
  BGM::click();
}

Routine MainMenu::LoadNewScene(int sceneToLoad) {
  // 1. The loading panel with an empty bar; the scene replaces this one as soon as it is loaded.
  if (Loading) Loading->setActive(true);
  if (sliderBar) sliderBar->setFillAmount(0.f);
  load_ = SceneManager::loadSceneAsync(sceneToLoad);
  // 2.
  co_await wait(kBarDelaySeconds);
  // 3. The bar follows the load.
  while (!load_->isDone()) {
    const float progress = load_->progress();
    if (sliderBar) sliderBar->setFillAmount(std::clamp(progress / kLoadedProgress, 0.f, 1.f));
    spdlog::debug("{}", progress);
    co_await nextFrame();
  }
  // 4. Done without leaving: the load failed (logged). The menu stays usable.
  if (load_->failed()) {
    spdlog::error("main menu: scene {} could not be loaded; staying in the main menu", sceneToLoad);
    if (Loading) Loading->setActive(false);
    loadStarted_ = false;
  }
}

CB_COMPONENT(MainMenu, t) {
  t.field("coinText", &MainMenu::coinText);
  t.field("upgradeCardsPanel", &MainMenu::upgradeCardsPanel);
  t.field("Loading", &MainMenu::Loading);
  t.field("sliderBar", &MainMenu::sliderBar);
  t.field("_gDailyRewards", &MainMenu::_gDailyRewards);
  t.field("moreGamesUrl", &MainMenu::moreGamesUrl);
  t.method("UpdateCoins", &MainMenu::UpdateCoins);
  t.method("StartBattle", &MainMenu::StartBattle);
  t.method("UpgradeCards", &MainMenu::UpgradeCards);
  t.method("AllCharacters", &MainMenu::AllCharacters);
  t.method("MoreGames", &MainMenu::MoreGames);
}

}  // namespace cb
