#pragma once
// ComingSoon: a screen whose real content is not in the game yet. It names
// what will be there and leads back to the main menu.

#include "platform/core/Component.h"

namespace cb {

class ComingSoon : public Component {
 public:
  static constexpr int kMainMenuScene = 1;

  /// The back button: the main menu.
  void back();
};

}  // namespace cb
