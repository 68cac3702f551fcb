#pragma once
// The base of the controls whose value is a place along a track: the slider
// and the scroll bar. It keeps the value (each kind says which values are
// legal and how it shows one), the direction the value grows in, and the
// pointer: pressing or dragging on the control puts the value where the
// pointer is along the track. Setting the value makes it legal, redraws,
// and fires onValueChanged when it changed.

#include "platform/ui/Control.h"
#include "platform/ui/UiEnums.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiRect.h"

namespace cb {

class TrackControl : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kDrag | kDragPress; }
  float value = 0.f;
  SliderDirection direction = SliderDirection::LeftToRight;
  UiEvent<float> onValueChanged;

  void setValue(float v);
  void setValueWithoutNotify(float v);

  void onEnable() override;
  void onPointerDown(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onDragPress(PointerEvent& e) override;

 protected:
  /// Along x (left to right or right to left), else along y.
  bool horizontal() const;
  /// The value grows toward the left or the top.
  bool reversed() const;
  /// 0 for a horizontal track, 1 for a vertical one (the anchor component that moves).
  int axis() const { return horizontal() ? 0 : 1; }

  /// The legal value nearest `v`.
  virtual float clampValue(float v) const = 0;
  /// Moves the parts that show the value.
  virtual void updateVisuals() = 0;
  /// The object whose screen rectangle is the track.
  virtual const SceneObject& track() const = 0;
  /// The handle's length as a fraction of the track; its centre follows the pointer.
  virtual float handleFraction() const { return 0.f; }
  /// Sets the value for the pointer at fraction `n` of the track's free length (0 at the
  /// start of the direction, not clamped).
  virtual void setFromFraction(float n) = 0;

 private:
  void set(float v, bool notify);
  void setFromPointer(const PointerEvent& e);
};

}  // namespace cb
