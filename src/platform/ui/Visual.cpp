/*
 * Asks the layout for the rectangle on each call and stores nothing.
 */
#include "platform/ui/Visual.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace cb {

Rect Visual::screenRect() const { return screenRectOf(object()).value_or(Rect{}); }

}  // namespace cb
