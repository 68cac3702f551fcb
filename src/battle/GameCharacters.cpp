/*
 * Keeps one roster alive across scenes and reads each unit template's Stats on creation, so
 * lookups by id need no placed unit. A bad template is logged and does not stop the loading.
 */
#include "battle/GameCharacters.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"

namespace cb {

GameCharacters* GameCharacters::instance = nullptr;

void GameCharacters::onCreate() {
  // A second roster destroys itself before reading any template; onDestroy then leaves the first
  // one's pointer alone.
  if (instance && instance != this) {
    object().scene().destroy(&object());
    return;
  }
  instance = this;
  object().scene().keepAcrossScenes(&object());
  stats_.clear();
  for (std::size_t i = 0; i < PlayerCharacters.size(); ++i) {
    auto s = SceneLoader::readComponent<Stats>(PlayerCharacters[i]);
    if (!s) spdlog::error("roster: unit template {} ('{}') has no Stats record", i, PlayerCharacters[i].path());
    else if (s->id != int(i))
      spdlog::error("roster: unit template {} ('{}') has Stats.id {}; the id must equal its place in the roster", i,
                    PlayerCharacters[i].path(), s->id);
    // A missing record is stored as null, so index and id stay in step.
    stats_.push_back(std::move(s));
  }
}

void GameCharacters::onDestroy() {
  if (instance == this) instance = nullptr;
}

const Stats* GameCharacters::templateStats(int id) const {
  if (id < 0 || std::size_t(id) >= stats_.size()) return nullptr;
  return stats_[std::size_t(id)].get();
}

int GameCharacters::cardsNeeded(int level) const {
  if (cardxLevel.empty()) return 1;
  // With three entries, level 0 or 1 reads entry 0 and level 9 reads entry 2.
  const int i = std::clamp(level - 1, 0, int(cardxLevel.size()) - 1);
  return cardxLevel[std::size_t(i)];
}

CB_COMPONENT(GameCharacters, t) {
  t.field("PlayerCharacters", &GameCharacters::PlayerCharacters);
  t.field("cardxLevel", &GameCharacters::cardxLevel);
}

}  // namespace cb
