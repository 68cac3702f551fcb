#pragma once
// Clips what lies under an element to the element's rectangle: outside it,
// nothing under the mask is drawn or takes the pointer (the viewport of a
// scroll view).

#include "platform/core/Component.h"

namespace cb {

class ClipRect : public Component {};

}  // namespace cb
