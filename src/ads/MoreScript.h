#pragma once
// MoreScript: the channel's more-games button. It stays only in domestic mode,
// when the ad manager allows it (hasMore) and the build is not an application
// build (isApplication).

#include "platform/core/Component.h"

namespace cb {

class MoreScript : public Component {
 public:
  void onFirstFrame() override;
  void clickMore();
};

}  // namespace cb
