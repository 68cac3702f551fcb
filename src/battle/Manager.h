#pragma once
// Manager: the controller of one single-player battle (scene 3). Prepares the
// chosen level and its rewards, runs the opening camera sequence into the
// deployment phase, starts the fight, keeps the clock and the castle-strength
// bars, decides victory and defeat, and plays the end sequences that credit the
// profile. Lives on the object named "Manager" together with CharacterManager.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/GuiStyle.h"

namespace cb {

class Text;
class Image;
class VirtualCamera;
class RewardBox;
class CharacterManager;
class ProfileStore;

class Manager : public Component {
 public:
  // Battle state shared with the other battle components; reset at every battle start.
  static bool canStart;   ///< The fight has begun; units act only while it is true.
  static bool gameOver;   ///< The battle is lost.
  static bool victory;    ///< The battle is won.
  static int enemiesKilled;
  static int playersKilled;
  static Ref<SceneObject> StartMenu;  ///< Optional start-menu panel; unset counts as inactive.

  bool destroyCastle = true;  ///< The level's mission is to destroy the enemy castles.
  int killEnemies = 0;        ///< Kill target, from the level's Level.TargetKills.
  int timeSeconds = 0;        ///< Time target, seconds.
  GuiStyle minimap;
  Ref<SceneObject> Minimap;
  Ref<SceneObject> GameOverMenu, VictoryMenu;
  Ref<SceneObject> GamePanel;         ///< Found by the name "Game panel".
  Ref<SceneObject> characterButtons;  ///< Found by the name "Character panel".
  bool showMinimap = false;
  Ref<SceneObject> showHideUnitsButton, showHideMinimapButton;  ///< Each has a text child showing "-" or "+".
  Ref<SceneObject> playerCastleStrengthBar;  ///< Found by the name "Player castle strength bar".
  Ref<SceneObject> missionPanel;             ///< Found by the name "Mission".
  float playerCastleStrength = 0, enemyCastleStrength = 0;
  Ref<Text> enemiesKilledText, playersKilledText;
  Ref<SceneObject> SpawnArea;
  Ref<Text> timerText;
  float t = 0;  ///< Seconds of fight time.
  std::vector<Ref<SceneObject>> Levels;  ///< One per level, index = level id; each carries a Level.
  Ref<SceneObject> RewardsPanel;
  std::vector<Ref<SceneObject>> trophies;
  Ref<Text> xprewardText, coinsrewardText;
  int xpreward = 0, coinsreward = 0;
  Ref<SceneObject> CamJoystick;
  Ref<SceneObject> blendlist;
  Ref<VirtualCamera> vCam1, vCam2;
  Ref<Image> playerHealthBar, enemyHealthBar;
  Ref<SceneObject> cam, pausecam;
  Ref<Text> LevelnumText;
  Ref<RewardBox> _rewardBox;
  Ref<SceneObject> VictoryBtns;
  /// Shown on the victory screen of the last level: the campaign is complete.
  Ref<SceneObject> campaignComplete;
  Ref<SceneObject> _FadeBox;
  Ref<SceneObject> _Tutorial, _tutorialFade;
  bool winning = false;
  int starsvalue = 0;
  Ref<SceneObject> pauseDialogue;
  Ref<Text> missionText;  ///< The mission panel's text, filled from the level's targets.

  void onFirstFrame() override;
  void onFrame() override;
  void onGuiPass() override;

  // Bound to the battle screen's buttons.
  void startGame();
  void openMissionPanel();
  void PauseGame();
  void ResumeGame();
  void endGame();
  void surrender();
  void showHideUnits();
  void showHideMinimap();
  void StartFight();
  void Restart();
  void Next();
  void MainMenu();

  void GetCastleStrength();
  void UpdateTime();
  /// The mission text built at the start (empty for a castle mission).
  const std::string& mission() const { return mission_; }

 private:
  Routine opening();
  Routine defeatSequence();
  Routine victorySequence();
  /// The first-victory card: a uniformly drawn unit type, drawn again until it is an available one.
  int drawRewardCard() const;
  ProfileStore& store() const;
  /// The deployment on the same object.
  CharacterManager* deployment() const;
  /// Adds this battle to the player's statistics, once per battle.
  void recordBattle(bool won);
  /// Takes the fight's controls off the screen for an end screen: the battle panel, the deck and
  /// its gold, bomb and select buttons, the camera joystick and the touch panel.
  void hideBattleControls();
  bool defeatStarted_ = false;
  bool recorded_ = false;         // the statistics have this battle
  double startedAt_ = 0;          // game time of the first frame
  bool ended_ = false;            // an end sequence has started
  std::uint64_t endFrame_ = 0;    // the frame it started in
  std::string mission_;
};

}  // namespace cb
