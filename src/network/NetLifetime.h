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
/// scene again (the own player's backToMenu). It also keeps a match whose host has gone frozen:
/// a client loses every networked copy with the host, its own player object included, so no
/// match manager is left to hold the time scale at 0 as the waiting state does.
class MatchMenu : public Component {
 public:
  void onFirstFrame() override;
  void onFrame() override;
  void mainMenu();
  void playAgain();

 private:
  bool playing_ = false;  // the own player was in a match with the other
  bool leaving_ = false;  // a control of this menu is loading another scene
};

}  // namespace cb
