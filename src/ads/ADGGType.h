#pragma once
// Hides its own object when adverts are off (the ad manager's ggtype is 0),
// 0.01 s after the object is shown. Typically on buttons that offer a
// rewarded video. Without an ad manager the object stays as it is.

#include "platform/core/Component.h"

namespace cb {

class ADGGType : public Component {
 public:
  void onEnable() override;
  void iv();
};

}  // namespace cb
