#pragma once
// Chinese captions on the level buttons: on creation, the children "Level 1"
// to "Level 50" of its object get "关卡" (level) under "Image/Name" and "奖励"
// (reward) under "Rewards/Name". Level selection has fewer buttons than that:
// the missing ones are skipped, with one log line naming how many.

#include "platform/core/Component.h"

namespace cb {

class Text;
class Transform;

class Translate : public Component {
 public:
  static constexpr int kLevels = 50;

  // Working values of the one pass.
  Transform* level = nullptr;
  Text* name = nullptr;
  Text* reward = nullptr;

  void onCreate() override;
};

}  // namespace cb
