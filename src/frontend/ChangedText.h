#pragma once
// A font fixer: on its first frame every text of the scene, active or not,
// gets `targetFont` where it has none, or everywhere (no `replacedFont`), or
// where it used `replacedFont`.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class ChangedText : public Component {
 public:
  std::string targetFont;
  std::string replacedFont;  ///< May be empty.

  void onFirstFrame() override;
};

}  // namespace cb
