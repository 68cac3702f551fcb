/*
 * Fills one level button on its first frame: number and rewards from its index, then either the
 * lock or the earned stars, depending on the stored unlocked count. A press just writes the choice
 * into LevelManager's statics; that screen's next physics step picks it up and moves the
 * highlight.
 */
#include "progression/LevelBtn.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Text.h"
#include "progression/LevelManager.h"
#include "progression/LevelRewards.h"
#include "progression/ProfileKeys.h"

namespace cb {

void LevelBtn::onFirstFrame() {
  const ProfileStore& store = object().scene().engine().profile();
  xp = levelXpReward(LeveLId);
  coins = levelCoinsReward(LeveLId);
  if (_levelName) _levelName->text = std::to_string(LeveLId + 1);
  if (coinsText) coinsText->text = std::to_string(coins);
  if (xpText) xpText->text = std::to_string(xp);

  Button* button = object().get<Button>();
  if (!button)
    spdlog::error("level button '{}' has no Button; the level cannot be chosen", object().path());

  // A fresh profile has the first level open.
  if (LeveLId >= keys::ulevels(keys::UnlockedLevelsReader::LevelButtons).read(store)) {
    // The index is 0-based while the stored value is a count: with 3 unlocked, indexes 0 to 2 pass
    // and 3 ends up here. Locked keeps its initial true.
    setActive(xLock, true);
    setActive(rewards, false);
    if (button) button->setEnabled(false);
    return;
  }
  Locked = false;
  setActive(rewards, true);
  setActive(xLock, false);
  if (button) {
    button->setEnabled(true);
    button->interactable = true;
  }
  // A stored star count outside 0..3 shows what the pictures allow.
  const int stars = std::clamp(keys::levelStars(LeveLId).read(store), 0, int(Stars.size()));
  // Pictures are switched on here but not off, so they have to start hidden; two stars show
  // entries 0 and 1.
  for (int i = 0; i < stars; ++i) setActive(Stars[std::size_t(i)], true);
}

void LevelBtn::SelectLevel() {
  LevelManager::selected = true;
  LevelManager::LevelId = LeveLId;
}

CB_COMPONENT(LevelBtn, t) {
  t.field("LeveLId", &LevelBtn::LeveLId).atLeast(0);
  t.field("xLock", &LevelBtn::xLock);
  t.field("rewards", &LevelBtn::rewards);
  t.field("Stars", &LevelBtn::Stars);
  t.field("_levelName", &LevelBtn::_levelName);
  t.field("coinsText", &LevelBtn::coinsText);
  t.field("xpText", &LevelBtn::xpText);
  t.method("SelectLevel", &LevelBtn::SelectLevel);
}

}  // namespace cb
