#pragma once
// The deployment's record of one unit type on offer.

#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Template.h"

namespace cb {

class Button;

struct Troop {
  Template deployableTroops;  ///< What is placed.
  int troopCosts = 0;         ///< Battle gold, from the template's Stats.price.
  std::string buttonImage;    ///< Sprite, from the template's Stats.avatar.
  Ref<Button> button;         ///< Not used by the single-player deployment.
};

}  // namespace cb
