#pragma once
// TranslateObject: on its first frame, the language manager translates this
// object and everything under it (LanguageManager::changeTextPart).

#include "platform/core/Component.h"

namespace cb {

class TranslateObject : public Component {
 public:
  void onFirstFrame() override;
};

}  // namespace cb
