#pragma once
// A scroll bar: a handle of `size` (a fraction of the track) placed at `value`
// (0..1) along the track, dragged or pressed by the pointer.

#include "platform/ui/UiRect.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiEnums.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class Scrollbar : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kDrag | kDragPress; }
  float value = 0.f;  ///< [Limit: 0..1]
  float size = 0.2f;  ///< Handle length as a fraction of the track. [Limit: 0..1]
  int numberOfSteps = 0;  ///< 0: continuous; n > 1: the value snaps to n positions. [Limit: >= 0]
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<UiRect> handleRect;  ///< Its parent is the track; optional.
  UiEvent<float> onValueChanged;

  void setValue(float v);
  void setValueWithoutNotify(float v);

  void onEnable() override;
  void onPointerDown(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onDragPress(PointerEvent& e) override;

 private:
  float clampValue(float v) const;
  void set(float v, bool notify);
  void updateVisuals();
  void setFromPointer(const PointerEvent& e);
};

}  // namespace cb
