#pragma once
// A push button: a click (press and release over it with the primary button,
// or a tap) fires onClick while it responds (Control.h). A button that is
// not interactable, or sits under a group that is not, ignores clicks.

#include "platform/ui/Control.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class Button : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kClick; }
  UiEvent<> onClick;

  void onPointerClick(PointerEvent& e) override;
  Visual* tinted() const override;
};

}  // namespace cb
