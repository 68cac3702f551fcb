#pragma once
// buttonStats: a button that shows its stats panel (the child "Stats") while
// the pointer rests on it, and hides it again when the pointer leaves or
// presses.

#include "platform/core/Component.h"
#include "platform/ui/PointerEvent.h"

namespace cb {

class buttonStats : public Component, public PointerListener {
 public:
  unsigned hears() const override { return kEnter | kExit | kDown; }
  Ref<SceneObject> stats;  ///< The child "Stats"; found on the first frame.

  void onFirstFrame() override;

  void onPointerEnter(PointerEvent& e) override;
  void onPointerExit(PointerEvent& e) override;
  void onPointerDown(PointerEvent& e) override;

 private:
  void show(bool on);
};

}  // namespace cb
