#pragma once
// A scroll bar: a handle of `size` (a fraction of the track) placed at `value`
// (0..1) along the track, dragged or pressed by the pointer (TrackControl).

#include "platform/ui/TrackControl.h"

namespace cb {

class Scrollbar : public TrackControl {
 public:
  // value, direction and onValueChanged: see TrackControl. value: [Limit: 0..1]
  float size = 0.2f;  ///< Handle length as a fraction of the track. [Limit: 0..1]
  int numberOfSteps = 0;  ///< 0: continuous; n > 1: the value snaps to n positions. [Limit: >= 0]
  Ref<UiRect> handleRect;  ///< Its parent is the track; optional.

 protected:
  float clampValue(float v) const override;
  void updateVisuals() override;
  const SceneObject& track() const override;
  float handleFraction() const override;
  void setFromFraction(float n) override { setValue(n); }
};

}  // namespace cb
