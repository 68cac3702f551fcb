#pragma once
// A value picked along a track between minValue and maxValue, by pressing or
// dragging on the slider. Setting the value clamps it (and rounds it with
// wholeNumbers), moves the fill and handle, and fires onValueChanged when it
// changed.

#include "platform/ui/UiRect.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiEnums.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class Slider : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kDrag | kDragPress; }
  float value = 0.f;  ///< [Limit: minValue..maxValue]
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<UiRect> fillRect;    ///< Stretched from the start of the track to the value.
  Ref<UiRect> handleRect;  ///< Placed at the value; its parent is the track.
  UiEvent<float> onValueChanged;

  void setValue(float v);
  void setValueWithoutNotify(float v);
  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float n);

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
