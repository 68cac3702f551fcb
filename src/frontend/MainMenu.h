#pragma once
// MainMenu: the main menu. It shows the player's coins, opens the daily-reward
// panel shortly after every entry while the profile asks for it, and carries
// the buttons that lead to level selection, the card upgrades, the character
// scene and the maker's other games.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class SceneLoad;
class Image;
class Text;

class MainMenu : public Component {
 public:
  /// Seconds after the menu's first frame before the daily-reward panel opens.
  static constexpr float kRewardDelaySeconds = 0.5f;

  Ref<Text> coinText;                ///< The player's coins.
  Ref<SceneObject> upgradeCardsPanel; ///< The card-upgrade panel, inactive until opened.
  Ref<SceneObject> Loading;           ///< The loading panel.
  Ref<Image> sliderBar;              ///< The loading panel's bar.
  Ref<SceneObject> _gDailyRewards;    ///< The daily-reward panel, inactive until opened.
  /// The store page listing the maker's other games (setting). Only http and https pages open.
  std::string moreGamesUrl;

  void onFirstFrame() override;
  /// The coins follow the balance: chests and rewards credit it while the menu is open.
  void onFrame() override;

  void UpdateCoins();
  /// The battle button: level selection.
  void StartBattle();
  void UpgradeCards();
  /// The characters button: the character scene.
  void AllCharacters();
  /// Opens the two-player battle.
  void Multiplayer();
  /// Opens the maker's store page in the system browser.
  void MoreGames();

  /// The running scene load, once requested.
  const std::shared_ptr<SceneLoad>& loadOperation() const { return load_; }

 private:
  Routine ShowReward();
  Routine LoadNewScene(int sceneToLoad);

  bool loadStarted_ = false;
  std::shared_ptr<SceneLoad> load_;
};

}  // namespace cb
