#pragma once
// NetLifetime: a server-spawned effect (death, new unit, explosion, arrow) that the host removes
// after `lifetime` seconds; the clients' copies go with the host's destroy message, so no copy
// outlives the host's and no destroy arrives for a copy that already went.

#include "platform/core/Component.h"

namespace cb {

class NetLifetime : public Component {
 public:
  float lifetime = 2;  ///< Seconds. [Limit: >= 0]
  void onFirstFrame() override;
};

/// The match scene's own controls: back to the main menu, leaving the match; or the match
/// scene again (the own player's backToMenu).
class MatchMenu : public Component {
 public:
  void mainMenu();
  void playAgain();
};

}  // namespace cb
