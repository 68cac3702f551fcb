#pragma once
// A button that is held rather than clicked: onPress fires when the first
// pointer (the mouse's primary button or a finger) goes down on it, onRelease
// when the last one lets go, wherever it is by then. The touch panel's camera
// buttons move the camera for as long as they are held.
//
// A button that goes away while held (hidden with its panel, disabled) lets go
// too, so that nothing stays held once the player can no longer see it.

#include <set>

#include "platform/ui/Control.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class HoldButton : public Control {
 public:
  UiEvent<> onPress;
  UiEvent<> onRelease;

  bool isHeld() const { return !pointers_.empty(); }

  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onDisable() override;
  /// Like a button: without a named target it tints its own graphic.
  Visual* tinted() const override { return tintTarget ? tintTarget.get() : object().get<Visual>(); }

 private:
  std::set<int> pointers_;  // pointer ids holding it down
};

}  // namespace cb
