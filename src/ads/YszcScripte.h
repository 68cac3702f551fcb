#pragma once
// YszcScripte: the channel's privacy-policy button, shown in domestic mode only.

#include "platform/core/Component.h"

namespace cb {

class YszcScripte : public Component {
 public:
  void onFirstFrame() override;
  void clickMore();
};

}  // namespace cb
