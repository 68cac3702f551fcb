#pragma once
// A value picked along a track between minValue and maxValue, by pressing or
// dragging on the slider (TrackControl). Setting the value clamps it (and
// rounds it with wholeNumbers), moves the fill and handle, and fires
// onValueChanged when it changed.

#include "platform/ui/TrackControl.h"

namespace cb {

class Slider : public TrackControl {
 public:
  // value, direction and onValueChanged: see TrackControl. value: [Limit: minValue..maxValue]
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  Ref<UiRect> fillRect;    ///< Stretched from the start of the track to the value.
  Ref<UiRect> handleRect;  ///< Placed at the value; its parent is the track.

  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float n);

 protected:
  float clampValue(float v) const override;
  void updateVisuals() override;
  const SceneObject& track() const override;
  void setFromFraction(float n) override { setNormalizedValue(n); }
};

}  // namespace cb
