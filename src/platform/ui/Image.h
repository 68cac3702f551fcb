#pragma once
// A picture, or a flat colour when it has no sprite. A Filled image shows only
// the part given by its fill amount (a health bar, a loading bar).

#include <string>

#include "platform/ui/Visual.h"
#include "platform/ui/UiEnums.h"

namespace cb {

class Image : public Visual {
 public:
  std::string sprite;  ///< Sprite name; empty: a flat colour.
  ImageType type = ImageType::Simple;  ///< "imageType" in scene files.
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;  ///< Edge or corner the fill starts from (0 = left, bottom or bottom-left).
  bool fillClockwise = true;
  float fillAmount = 1.f;  ///< [Limit: 0..1]; drawing clamps a value written out of range.
  bool preserveAspect = false;

  /// Sets the fill amount clamped to 0..1 (a value that is not a number gives 0).
  void setFillAmount(float amount);
  /// The fill amount clamped to 0..1, as drawing shows it.
  float shownFillAmount() const;
};

}  // namespace cb
