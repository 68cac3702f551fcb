// Manager: one single-player battle from level set-up to the end screens.
//
// Sections:
//   battle start (first frame)
//   each frame: castle strengths, clock, end detection, minimap, army balance, spectator switch
//   buttons
//   routines: opening, defeat, victory
//   registration

#include "battle/Manager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "battle/BattleRules.h"
#include "battle/Castle.h"
#include "battle/CharacterManager.h"
#include "battle/GameCharacters.h"
#include "battle/Stats.h"
#include "battle/Tags.h"
#include "frontend/BGM.h"
#include "frontend/SceneTable.h"
#include "frontend/Settings.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "progression/Level.h"
#include "progression/LevelManager.h"
#include "progression/BattleRecord.h"
#include "progression/LevelRewards.h"
#include "progression/ProfileKeys.h"
#include "progression/RewardBox.h"

namespace cb {

bool Manager::canStart = false;
bool Manager::gameOver = false;
bool Manager::victory = false;
int Manager::enemiesKilled = 0;
int Manager::playersKilled = 0;
Ref<SceneObject> Manager::StartMenu;

namespace {

/// The strength bars treat 500 health per side as full.
constexpr float kFullCastleStrength = 500.f;
/// Stars of a won battle: one per living player unit, at most three.
constexpr int kMaxStars = 3;
constexpr int kDefeatCoins = 50;
constexpr int kDefeatXp = 10;

bool shown(const Ref<SceneObject>& o) { return o && o->activeInTree(); }

}  // namespace

ProfileStore& Manager::store() const { return object().scene().engine().profile(); }

CharacterManager* Manager::deployment() const { return object().get<CharacterManager>(); }

// ---- Battle start ---------------------------------------------------------------------------

void Manager::onFirstFrame() {
  Scene& scene = object().scene();
  const int id = LevelManager::LevelId;
  startedAt_ = Time::time();

  // 1. The unit panel and the army-balance bar, by name (a scene wiring stays when the search
  //    finds nothing, e.g. because the object starts hidden).
  if (SceneObject* o = scene.find("Character panel")) characterButtons = o;
  if (SceneObject* o = scene.find("Player castle strength bar")) playerCastleStrengthBar = o;

  // 2. The level number as the player counts it.
  setText(LevelnumText, std::to_string(id + 1));

  // 3. The level's layout. Without one there is nothing to fight: the battle is not run, so that
  //    no victory or defeat is credited for a level that does not exist.
  if (id < 0 || std::size_t(id) >= Levels.size() || !Levels[std::size_t(id)]) {
    spdlog::error(
        "battle: level id {} has no level object; the battle scene has {} levels (ids 0 to {}). Choose a level "
        "in that range, or add the level under the Manager's Levels.",
        id, Levels.size(), int(Levels.size()) - 1);
    canStart = gameOver = victory = false;
    enemiesKilled = playersKilled = 0;
    setEnabled(false);
    return;
  }
  SceneObject& level = *Levels[std::size_t(id)];
  level.setActive(true);
  if (auto* l = level.get<Level>()) killEnemies = l->TargetKills;

  // 4. Starting gold: the price of the level's own enemy army (waves that come later do not count).
  //    The deployment sets gold = startGold on its own first frame, and either of the two first
  //    frames may run before the other. The enemy army's price is the one that holds: it is
  //    handed to the deployment as its startGold too, so whichever first frame runs last, both
  //    write the same number.
  int armyPrice = 0;
  scene.forEachWithTag(tags::kEnemyUnit, [&](SceneObject* e) {
    if (auto* s = e->get<Stats>()) armyPrice += s->price;
  });
  CharacterManager::gold = armyPrice;
  if (CharacterManager* cm = deployment()) cm->startGold = armyPrice;

  // 5. Rewards of this level.
  xpreward = levelXpReward(id);
  coinsreward = levelCoinsReward(id);

  // 6. Time at normal speed.
  Time::setTimeScale(1.f);

  // 7. The battle screen's control panel, by name.
  if (SceneObject* o = scene.find("Game panel")) GamePanel = o;

  // 8. A fresh battle state.
  enemiesKilled = playersKilled = 0;
  gameOver = victory = canStart = false;

  // 9. The castle strengths once.
  GetCastleStrength();

  // 10. The mission panel, with the level's targets when the mission is not about the castles.
  //     The targets are shown to the player only; reaching them does not end the battle.
  if (SceneObject* o = scene.find("Mission")) missionPanel = o;
  mission_ = destroyCastle ? std::string() : cb::missionText(killEnemies, timeSeconds);
  if (!mission_.empty()) {
    Ref<Text> text = missionText;
    if (!text && missionPanel) text = missionPanel->getInChildren<Text>(true);
    setText(text, mission_);
  }

  // 11. The opening sequence.
  startRoutine(opening());
}

// ---- Each frame -----------------------------------------------------------------------------

void Manager::GetCastleStrength() {
  Scene& scene = object().scene();
  // 1. Both strengths start from nothing.
  playerCastleStrength = enemyCastleStrength = 0;
  // 2. Only standing castles count: a fallen one has lost its tag.
  scene.forEachWithTag(tags::kEnemyCastle, [&](SceneObject* o) {
    if (auto* c = o->get<Castle>(); c && c->lives > 0) enemyCastleStrength += c->lives;
  });
  if (enemyHealthBar) enemyHealthBar->setFillAmount(enemyCastleStrength / kFullCastleStrength);
  // 3. The same for the player's castles.
  scene.forEachWithTag(tags::kPlayerCastle, [&](SceneObject* o) {
    if (auto* c = o->get<Castle>(); c && c->lives > 0) playerCastleStrength += c->lives;
  });
  if (playerHealthBar) playerHealthBar->setFillAmount(playerCastleStrength / kFullCastleStrength);
  // 4. A side without castle strength has lost.
  if (playerCastleStrength <= 0) gameOver = true;
  if (enemyCastleStrength <= 0) victory = true;
}

void Manager::UpdateTime() {
  if (canStart && !victory && !gameOver) t += Time::frameTime();
  setText(timerText, formatBattleClock(t));
}

void Manager::onFrame() {
  Scene& scene = object().scene();
  const std::uint64_t frame = Time::frameCount();

  // 1. Castle strengths, then the clock.
  GetCastleStrength();
  UpdateTime();

  // 2. The end conditions.
  if (playerCastleStrength <= 0) gameOver = true;
  if (enemyCastleStrength <= 0 && destroyCastle) victory = true;

  // 3-4. The end sequences. A battle ends once: when both sides' last castles fall in the same
  //      frame both sequences run, but an outcome that follows in a later frame (units still
  //      striking a castle after the end) changes nothing and credits nothing.
  const bool endOpen = !ended_ || endFrame_ == frame;
  if (gameOver && !shown(GameOverMenu) && !defeatStarted_ && endOpen) {
    defeatStarted_ = true;
    ended_ = true;
    endFrame_ = frame;
    startRoutine(defeatSequence());
  }
  if (victory && !shown(VictoryMenu) && !winning && endOpen) {
    ended_ = true;
    endFrame_ = frame;
    startRoutine(victorySequence());
  }

  // 5. The minimap, only while no menu covers the field.
  if (Minimap) {
    const bool covered = shown(StartMenu) || Settings::settingsMenuActive() || shown(GameOverMenu) ||
                         shown(VictoryMenu);
    const bool want = showMinimap && !covered;
    if (Minimap->isActive() != want) Minimap->setActive(want);
  }

  // 6. Army balance: the player's share of all living units. With nobody on the field the sides are
  //    even, so the bar stands in the middle.
  int k = 0, e = 0;
  scene.forEachWithTag(tags::kPlayerUnit, [&](SceneObject*) { ++k; });
  scene.forEachWithTag(tags::kEnemyUnit, [&](SceneObject*) { ++e; });
  if (playerCastleStrengthBar)
    if (auto* bar = playerCastleStrengthBar->get<Image>())
      bar->setFillAmount(k + e == 0 ? 0.5f : float(k) / float(k + e));

  // 7. Spectator switch when one side has run out of units during the fight.
  if (canStart && !gameOver && !victory && (k == 0 || e == 0) && pausecam && !pausecam->isActive()) {
    pausecam->setActive(true);
    setActive(cam, false);
    setActive(CamJoystick, false);
    if (CharacterManager* cm = deployment()) setActive(cm->characterList, false);
  }

  // 8. The kill counters on screen.
  setText(enemiesKilledText, std::to_string(enemiesKilled));
  setText(playersKilledText, std::to_string(playersKilled));
}

void Manager::onGuiPass() {
  if (!showMinimap || shown(GameOverMenu) || shown(VictoryMenu)) return;
  // The frame goes round the minimap view itself; without one it takes the bottom-right corner.
  if (Minimap)
    if (const std::optional<Rect> r = screenRectOf(*Minimap)) {
      GUI::box(GUI::toScreen(*r), "", minimap);
      return;
    }
  const float w = float(Screen::width()), h = float(Screen::height());
  GUI::box(Rect{0.795f * w, 0.69f * h, 0.205f * w, 0.31f * h}, "", minimap);
}

// ---- Buttons --------------------------------------------------------------------------------

void Manager::startGame() {
  setActive(SpawnArea, false);
  if (StartMenu)
    for (SceneObject* child : StartMenu->children()) child->setActive(false);
  Time::setTimeScale(1.f);
}

void Manager::openMissionPanel() { setActive(missionPanel, true); }

void Manager::PauseGame() {
  if (vCam2) vCam2->object().setActive(false);
  setActive(pausecam, true);
  setActive(cam, false);
  Time::setTimeScale(0.f);
  setActive(pauseDialogue, true);
  keys::markFirstTime(store(), keys::pauseBtnAd());
}

void Manager::ResumeGame() {
  if (vCam2) vCam2->object().setActive(true);
  setActive(pausecam, false);
  setActive(cam, true);
  Time::setTimeScale(1.f);
  setActive(pauseDialogue, false);
}

void Manager::endGame() { Application::quit(); }

void Manager::surrender() {
  Time::setTimeScale(1.f);
  gameOver = true;
}

void Manager::showHideUnits() {
  if (!characterButtons) return;
  const bool on = !characterButtons->isActive();
  characterButtons->setActive(on);
  if (showHideUnitsButton)
    if (auto* label = showHideUnitsButton->getInChildren<Text>(true)) label->text = on ? "-" : "+";
}

void Manager::showHideMinimap() {
  showMinimap = !showMinimap;
  if (showHideMinimapButton)
    if (auto* label = showHideMinimapButton->getInChildren<Text>(true))
      label->text = showMinimap ? "-" : "+";
}

void Manager::StartFight() {
  if (vCam2) vCam2->priority = 20;
  Time::setTimeScale(1.f);
  canStart = true;
  BGM::click();
}

void Manager::Restart() {
  Time::setTimeScale(1.f);
  if (Random::range(0, 2) == 0) BGM::click();
  SceneManager::loadScene(kBattleScene);
}

void Manager::Next() {
  Time::setTimeScale(1.f);
  BGM::click();
  // After the last level there is no next battle: the campaign is done, so the player goes back to
  // the main menu, and the last level stays the chosen one.
  if (std::size_t(LevelManager::LevelId + 1) >= Levels.size()) {
    SceneManager::loadScene(kMainMenuScene);
    return;
  }
  LevelManager::LevelId += 1;
  SceneManager::loadScene(kBattleScene);
}

void Manager::MainMenu() {
  Time::setTimeScale(1.f);
  BGM::click();
  SceneManager::loadScene(kMainMenuScene);
}

// ---- Routines -------------------------------------------------------------------------------

Routine Manager::opening() {
  // 1. The fly-over of the field.
  setActive(blendlist, true);
  setActive(CamJoystick, false);
  co_await wait(1.75f);
  // 2. The fade lifts.
  setActive(_FadeBox, false);
  co_await wait(5.25f);
  // 3. Into the deployment: the deployment view, the camera stick, the unit list and the tutorial.
  if (vCam1) vCam1->priority = 20;
  setActive(blendlist, false);
  setActive(CamJoystick, true);
  if (CharacterManager* cm = deployment()) {
    setActive(cm->characterList, true);
    setActive(_tutorialFade, true);
    setActive(_Tutorial, true);
    cm->startRoutine(cm->UpdateCardsDelay());
  } else {
    setActive(_tutorialFade, true);
    setActive(_Tutorial, true);
  }
}

Routine Manager::defeatSequence() {
  const int id = LevelManager::LevelId;
  ProfileStore& profile = store();
  // 1. A moment before the end screen.
  co_await wait(1.f);
  // 2. The consolation credit, and one star for having fought the level.
  keys::coins(keys::CoinsReader::BattleEnd).add(profile, kDefeatCoins);
  keys::xp().add(profile, kDefeatXp);
  profile.save();
  recordBattle(false);
  hideBattleControls();
  setActive(GameOverMenu, true);
  setActive(RewardsPanel, true);
  starsvalue = 1;
  if (keys::levelStars(id).raiseTo(profile, 1)) profile.save();
  // 3. The stars, one by one.
  for (int i = 0; i < starsvalue; ++i) {
    co_await wait(0.5f);
    if (std::size_t(i) < trophies.size()) setActive(trophies[std::size_t(i)], true);
  }
  // 4-5. The credits counted up, one step per frame.
  for (int c = 0; c <= kDefeatCoins; ++c) {
    setText(coinsrewardText, std::to_string(c));
    co_await nextFrame();
  }
  for (int x = 0; x <= kDefeatXp; ++x) {
    setText(xprewardText, std::to_string(x));
    co_await nextFrame();
  }
}

int Manager::drawRewardCard() const {
  const ProfileStore& profile = store();
  const int types = GameCharacters::instance ? GameCharacters::instance->count() : 0;
  if (types == 0) spdlog::warn("battle: no unit roster is loaded; the level's card reward is for unit type 0");
  // Only available types are drawn; types 0 to 7 always are, so the draw ends.
  int id = 0;
  do {
    id = Random::range(0, types);
  } while (!keys::isUnitTypeUnlocked(profile, id));
  return id;
}

void Manager::hideBattleControls() {
  setActive(GamePanel, false);
  setActive(characterButtons, false);
  setActive(CamJoystick, false);
  if (CharacterManager* cm = deployment()) setActive(cm->characterList, false);
  // The touch panel is the touch controls' own (made when a touch first lands).
  if (SceneObject* touch = object().scene().find("Mobile")) touch->setActive(false);
}

void Manager::recordBattle(bool won) {
  // Both end sequences run when the last castles of both sides fall in one frame; the battle
  // counts once, as the first of them saw it.
  if (recorded_) return;
  recorded_ = true;
  cb::recordBattle(store(), BattleRecord{won, enemiesKilled, Time::time() - startedAt_});
}

Routine Manager::victorySequence() {
  const int id = LevelManager::LevelId;
  ProfileStore& profile = store();
  // 1. The victory music.
  winning = true;
  if (BGM::instance) BGM::instance->playVictoryMusic();

  // 2. The level's rewards, and the next level unlocked.
  keys::victories().add(profile, 1);
  profile.save();
  keys::victoryChests().add(profile, 1);
  keys::coins(keys::CoinsReader::BattleEnd).add(profile, coinsreward);
  keys::xp().add(profile, xpreward);
  profile.save();
  recordBattle(true);
  if (keys::ulevels(keys::UnlockedLevelsReader::BattleEnd).raiseTo(profile, id + 2)) profile.save();

  // 3. The victory screen in place of the battle controls; after the last level it says that the
  //    campaign is complete.
  hideBattleControls();
  setActive(VictoryMenu, true);
  setActive(campaignComplete, std::size_t(id + 1) >= Levels.size());

  // 4. The first victory in a level hands out unit cards through the reward box, as many as the
  //    level's experience reward. Without a box the reward is not marked as given, so it is not lost.
  if (keys::levelRewarded(id).read(profile) == 0) {
    if (!_rewardBox) {
      spdlog::error("battle: the Manager has no _rewardBox; the first-victory card reward of level {} is kept for "
                    "a later victory. Wire the reward box in the battle scene.", id);
    } else {
      keys::levelRewarded(id).write(profile, keys::kFlagSet);
      profile.save();
      _rewardBox->cardId = drawRewardCard();
      _rewardBox->numCards = xpreward;
      _rewardBox->object().setActive(true);
      while (_rewardBox && !_rewardBox->Rewarded) co_await wait(0.1f);
      if (_rewardBox) _rewardBox->object().setActive(false);
    }
  }

  // 5. Stars: one per living player unit, at most three.
  setActive(RewardsPanel, true);
  int living = 0;
  object().scene().forEachWithTag(tags::kPlayerUnit, [&](SceneObject*) { ++living; });
  starsvalue = std::clamp(living, 0, kMaxStars);
  if (keys::levelStars(id).raiseTo(profile, starsvalue)) profile.save();

  // 6. The stars, one by one.
  for (int i = 0; i < starsvalue; ++i) {
    co_await wait(0.5f);
    if (std::size_t(i) < trophies.size()) setActive(trophies[std::size_t(i)], true);
  }

  // 7. Coins and experience counted up together. The coins set the pace; when they are done
  //    before the experience (levels whose experience reward is large next to their coins), the
  //    experience runs on to its full value, so the screen never ends on a number short of what
  //    was credited.
  int c = 0, x = 0;
  for (;;) {
    if (x < xpreward) x += victoryXpStep(xpreward - x);
    setText(coinsrewardText, std::to_string(c));
    setText(xprewardText, std::to_string(x));
    const int d = coinsreward - c;
    if (d <= 0) break;
    const CoinCountStep step = victoryCoinStep(d);
    c += step.amount;
    co_await wait(step.wait);
  }
  while (x < xpreward) {
    co_await wait(0.01f);
    x += victoryXpStep(xpreward - x);
    setText(xprewardText, std::to_string(x));
  }
  setActive(VictoryBtns, true);
}

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(Manager, t) {
  t.field("destroyCastle", &Manager::destroyCastle);
  t.field("killEnemies", &Manager::killEnemies).atLeast(0);
  t.field("timeSeconds", &Manager::timeSeconds).atLeast(0);
  t.field("minimap", &Manager::minimap);
  t.field("Minimap", &Manager::Minimap);
  t.field("GameOverMenu", &Manager::GameOverMenu);
  t.field("VictoryMenu", &Manager::VictoryMenu);
  t.field("GamePanel", &Manager::GamePanel);
  t.field("characterButtons", &Manager::characterButtons);
  t.field("showMinimap", &Manager::showMinimap);
  t.field("showHideUnitsButton", &Manager::showHideUnitsButton);
  t.field("showHideMinimapButton", &Manager::showHideMinimapButton);
  t.field("playerCastleStrengthBar", &Manager::playerCastleStrengthBar);
  t.field("missionPanel", &Manager::missionPanel);
  t.field("enemiesKilledText", &Manager::enemiesKilledText);
  t.field("playersKilledText", &Manager::playersKilledText);
  t.field("SpawnArea", &Manager::SpawnArea);
  t.field("timerText", &Manager::timerText);
  t.field("Levels", &Manager::Levels);
  t.field("RewardsPanel", &Manager::RewardsPanel);
  t.field("trophies", &Manager::trophies);
  t.field("xprewardText", &Manager::xprewardText);
  t.field("coinsrewardText", &Manager::coinsrewardText);
  t.field("CamJoystick", &Manager::CamJoystick);
  t.field("blendlist", &Manager::blendlist);
  t.field("vCam1", &Manager::vCam1);
  t.field("vCam2", &Manager::vCam2);
  t.field("playerHealthBar", &Manager::playerHealthBar);
  t.field("enemyHealthBar", &Manager::enemyHealthBar);
  t.field("cam", &Manager::cam);
  t.field("pausecam", &Manager::pausecam);
  t.field("LevelnumText", &Manager::LevelnumText);
  t.field("_rewardBox", &Manager::_rewardBox);
  t.field("VictoryBtns", &Manager::VictoryBtns);
  t.field("campaignComplete", &Manager::campaignComplete);
  t.field("_FadeBox", &Manager::_FadeBox);
  t.field("_Tutorial", &Manager::_Tutorial);
  t.field("_tutorialFade", &Manager::_tutorialFade);
  t.field("pauseDialogue", &Manager::pauseDialogue);
  t.field("missionText", &Manager::missionText);
  t.method("startGame", &Manager::startGame);
  t.method("openMissionPanel", &Manager::openMissionPanel);
  t.method("PauseGame", &Manager::PauseGame);
  t.method("ResumeGame", &Manager::ResumeGame);
  t.method("endGame", &Manager::endGame);
  t.method("surrender", &Manager::surrender);
  t.method("showHideUnits", &Manager::showHideUnits);
  t.method("showHideMinimap", &Manager::showHideMinimap);
  t.method("StartFight", &Manager::StartFight);
  t.method("Restart", &Manager::Restart);
  t.method("Next", &Manager::Next);
  t.method("MainMenu", &Manager::MainMenu);
}

}  // namespace cb
