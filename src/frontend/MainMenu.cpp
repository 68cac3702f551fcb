/*
 * Shows the coin balance, offers the daily reward and turns button presses into scene changes. The
 * three buttons that leave the menu share one path: a guard flag lets a single load through,
 * LoadNewScene hands the panel and bar to loadWithBar, and the flag is released only if that load
 * fails. The balance and the reward state are read from the profile when needed, so no copy of
 * them is kept here.
 */
#include "frontend/MainMenu.h"

#include <string>

#include <spdlog/spdlog.h>

#include "frontend/BGM.h"
#include "frontend/LoadingBar.h"
#include "frontend/SceneTable.h"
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
constexpr float kBarDelaySeconds = 0.2f;
}  // namespace

void MainMenu::onFirstFrame() {
  UpdateCoins();
  // Nothing in this class writes the key, so the panel opens again on every entry until other code
  // stores a non-zero value.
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
  // Set before the routine starts, so that a further press of any scene button is refused from
  // here on.
  loadStarted_ = true;
  startRoutine(LoadNewScene(kLevelSelectionScene));
}

// Opens a panel inside this scene, so it neither checks nor sets loadStarted_.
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

void MainMenu::Multiplayer() {
  if (loadStarted_) return;
  if (Loading) Loading->setActive(true);
  BGM::click();
  loadStarted_ = true;
  startRoutine(LoadNewScene(kMatchScene));
}

void MainMenu::MoreGames() {
  if (moreGamesUrl.empty())
    spdlog::error("main menu '{}': 'moreGamesUrl' is not set; there is no store page to open", object().path());
  else
    Browser::openUrl(moreGamesUrl);
  BGM::click();
}

Routine MainMenu::LoadNewScene(int sceneToLoad) {
  // The loading panel with an empty bar that, after a short pause, follows the load; the scene
  // replaces this one as soon as it is loaded.
  LoadingBar bar;
  bar.panel = Loading;
  bar.bar = sliderBar;
  bar.onPhysicsStep = false;
  // In this mode the creep and step fields are ignored, and a reported progress of 0.45 fills half
  // the bar.
  bar.followLoad = true;
  bar.followDelaySeconds = kBarDelaySeconds;
  // load_ is passed by reference and filled before the first progress check, so it is set once
  // this returns.
  co_await loadWithBar(std::move(bar), sceneToLoad, load_);
  // Done without leaving: the load failed (logged). The menu stays usable.
  if (load_->failed()) {
    spdlog::error("main menu: scene {} could not be loaded; staying in the main menu", sceneToLoad);
    if (Loading) Loading->setActive(false);
    // Without this the three scene buttons would stay dead after a failed load.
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
  t.method("Multiplayer", &MainMenu::Multiplayer);
  t.method("MoreGames", &MainMenu::MoreGames);
}

}  // namespace cb
