#pragma once
// LevelManager: the level selection screen. It shows the campaign's totals
// (levels unlocked, stars earned, the coin balance), highlights the level the
// player chose with a yellow outline and shows the next button, and loads the
// battle behind a loading bar with rotating hints. The battle reads the chosen
// level from the static LevelId.
//
// A level button (LevelBtn) only raises `selected` and sets LevelId; the screen
// picks the choice up on its next physics step.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class SceneLoad;
class Image;
class Text;

class LevelManager : public Component {
 public:
  /// The outline of the chosen level's button.
  static constexpr glm::vec4 kYellow{1.f, 0.92f, 0.016f, 1.f};

  Ref<SceneObject> loading;  ///< The loading panel, inactive until a load starts (scene).
  Ref<SceneObject> nextbtn;  ///< The next button, shown once a level is chosen (scene).
  Ref<Text> T_Cash;         ///< The coin balance.
  std::vector<Ref<SceneObject>> Levels;  ///< The level buttons in level order, each with an Outline.
  Ref<Text> LevelsText;    ///< "unlocked / levels".
  Ref<Text> TrophyText;    ///< "stars / 3 × levels".
  Ref<Text> ProgressText;  ///< Star progress, "NN %".
  Ref<Image> ProgressFill; ///< Star progress bar.
  /// A level button was pressed since the last highlight. Survives scene loads.
  static bool selected;
  /// The chosen 0-based level index; the battle loads this level. Survives scene loads.
  static int LevelId;
  int tLevels = 1;          ///< Number of levels, taken from Levels on the first frame.
  glm::vec4 baseColor{0.f}; ///< The normal outline colour, taken from the first button.
  Ref<Image> sliderBar;     ///< The loading panel's bar.
  Ref<Text> loadingProgressText;  ///< The loading percentage, "NN%".
  Ref<Text> loadingHintText;      ///< The hint shown while the battle loads.
  std::vector<std::string> loadingHints;  ///< At least kHintCount hint texts (scene).

  /// Hints the loading bar rotates through, one per fifth of the bar.
  static constexpr int kHintCount = 5;
  /// The hint for a bar value f (0..1): one per fifth of the bar; -1 from 1 on (no change).
  static int hintIndex(float fill);

  void onEnable() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;

  /// Highlights the chosen level and shows the next button.
  void SelectLevel();
  /// The next button: loads the battle.
  void next();
  /// The back button: loads the main menu.
  void back();
  /// Asks the ad manager for an interstitial (a delayed call after the screen opens).
  void diaoyong();

  /// The star sum the screen shows after its first frame (stars earned in unlocked levels).
  int starsEarned() const { return starsEarned_; }
  /// The point of the bar at which the battle load starts (0 until a battle load begins).
  float loadTarget() const { return loadTarget_; }
  /// The running scene load, once requested.
  const std::shared_ptr<SceneLoad>& loadOperation() const { return load_; }

 private:
  Routine fillBAR(int a, int b);
  Routine WaitandLoad(int sceneToLoad);
  void showLoadingStep(int percent, bool withHint);

  int starsEarned_ = 0;
  float loadTarget_ = 0.f;
  bool loadStarted_ = false;
  std::shared_ptr<SceneLoad> load_;
};

}  // namespace cb
