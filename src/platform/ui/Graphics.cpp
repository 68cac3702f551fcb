// Scene-file registration of the plain widgets, and their small behaviours.

#include <algorithm>
#include <cmath>

#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ClipRect.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
template <class T>
void describeGraphic(TypeBuilder<T>& t) {
  // The casts turn pointers to members of Visual into pointers to members of T, the type the
  // builder describes.
  t.field("color", static_cast<glm::vec4 T::*>(&Visual::color));
  t.field("takesPointer", static_cast<bool T::*>(&Visual::takesPointer));
}
}  // namespace

CB_COMPONENT(Text, t) {
  describeGraphic(t);
  t.field("text", &Text::text);
  t.field("font", &Text::font);
  t.field("fontSize", &Text::fontSize).atLeast(1);
  t.field("alignment", &Text::alignment);
}

CB_COMPONENT(Image, t) {
  describeGraphic(t);
  t.field("sprite", &Image::sprite);
  t.field("imageType", &Image::type);  // "type" names the component in scene files
  t.field("fillMethod", &Image::fillMethod);
  t.field("fillOrigin", &Image::fillOrigin).range(0, 3);
  t.field("fillClockwise", &Image::fillClockwise);
  t.field("fillAmount", &Image::fillAmount).range(0, 1);
  t.field("preserveAspect", &Image::preserveAspect);
}

// Has no fields, but is registered so that scene files can name it.
CB_COMPONENT(ClipRect, t) {}

CB_COMPONENT(Outline, t) {
  t.field("effectColor", &Outline::effectColor);
  t.field("effectDistance", &Outline::effectDistance);
  t.field("useGraphicAlpha", &Outline::useGraphicAlpha);
}

// NaN is tested first because clamp would let it through: its comparisons with NaN are all false.
void Image::setFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

// Clamps again because fillAmount is public and may be written without the setter. A stored 1.5 is
// shown as 1 and stays 1.5.
float Image::shownFillAmount() const { return std::isnan(fillAmount) ? 0.f : std::clamp(fillAmount, 0.f, 1.f); }

}  // namespace cb
