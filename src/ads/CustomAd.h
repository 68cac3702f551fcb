#pragma once
// CustomAd: one house advert, promoting another game of ours in the store.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class CustomAd : public Component {
 public:
  std::string AdSprite;  ///< Picture (a sprite name; packaged pictures live under the data folder).
  std::string Title;
  std::string Link;      ///< The promoted game's store id.
  std::string TagLine;
};

}  // namespace cb
