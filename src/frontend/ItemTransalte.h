#pragma once
// ItemTransalte: one object's own text and picture for the language the
// screens are not authored in, set in the scene. On its first frame, when the
// current language differs from the authoring one, its text takes `transstr`
// (and the manager's font) and its image `trancsprite`.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class ItemTransalte : public Component {
 public:
  std::string transstr;     ///< The text in the other language (scene).
  std::string trancsprite;  ///< Sprite name of the picture in the other language (scene); empty: keep.

  void onFirstFrame() override;
};

}  // namespace cb
