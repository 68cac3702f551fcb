/*
 * Gives a graphic's screen rectangle, or a default one when there is none.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace cb {

Rect Graphic::screenRect() const { return screenRectOf(gameObject()).value_or(Rect{}); }

}  // namespace cb
