#pragma once
// GameCharacters: the roster of the player's unit types, alive for the whole
// run. A unit type's id is its index in PlayerCharacters.

#include <memory>
#include <vector>

#include "battle/Stats.h"
#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class GameCharacters : public Component {
 public:
  std::vector<Template> PlayerCharacters;  ///< Unit templates; each carries a Stats whose id is its index.
  std::vector<int> cardxLevel;             ///< Cards needed to upgrade, by current level - 1.
  static GameCharacters* instance;

  void onCreate() override;
  void onDestroy() override;

  int count() const { return int(PlayerCharacters.size()); }
  /// The Stats record of unit type `id` as its template sets it (nothing placed); nullptr if absent.
  const Stats* templateStats(int id) const;
  /// Cards needed to upgrade a unit type from `level`; the index is clamped into the list.
  int cardsNeeded(int level) const;

 private:
  mutable std::vector<std::unique_ptr<Stats>> stats_;
};

}  // namespace cb
