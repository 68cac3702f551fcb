#pragma once
// A rotating tip line for the loading screens: a random tip other than the
// last one, first 0.1 s after start and then every 2 s while active.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace cb {

class Text;

class TipsManager : public Component {
 public:
  Ref<Text> tipText;
  std::vector<std::string> tips;
  int currentTip = -1;
  int lastTip = -1;

  void onFirstFrame() override;
  void ChangeTip();
};

}  // namespace cb
