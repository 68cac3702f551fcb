#pragma once
// MatchBot: a stand-in player for headless matches (`castlebattle host|join --deploy auto`).
// Once both players are present it plays through the input path, as a player would: it clicks
// a deck button it can afford, then a point of the battle ground on its own half; and once the
// bomb is charged it clicks the bomb button and then the enemy unit nearest to its own castles.
// It stops when the result shows.
// Its choices come from the game's one seeded generator.
//
// Put it on any object of the match scene.

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class CharacterManagerMultiplayer;

class MatchBot : public Component {
 public:
  float thinkSeconds = 1.5f;  ///< Game seconds between two decisions. [Limit: > 0]
  bool useBomb = true;

  void onFrame() override;

  int placed() const { return placed_; }
  int bombs() const { return bombs_; }

 private:
  enum class Step { Think, ReleaseButton, ClickField, ReleaseField };
  CharacterManagerMultiplayer* own() const;
  /// Feeds a press (or release) at a screen point.
  void press(const glm::vec2& at, bool down);
  /// A point of the own half that shows on screen clear of the interface's edges, or false.
  bool pickPoint(const CharacterManagerMultiplayer& m, glm::vec2& screen);
  bool pickBombPoint(const CharacterManagerMultiplayer& m, glm::vec2& screen);

  Step step_ = Step::Think;
  float wait_ = 0;
  glm::vec2 field_{0.f};
  float goldBefore_ = 0;
  bool bombing_ = false;
  bool checkPending_ = false;
  int placed_ = 0, bombs_ = 0;
};

}  // namespace cb
