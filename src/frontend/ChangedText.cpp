/*
 * Walks down from every root object once and rewrites the fonts that match; texts created after
 * that first frame are not touched.
 */
#include "frontend/ChangedText.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

namespace cb {

void ChangedText::onFirstFrame() {
  for (SceneObject* root : object().scene().roots())
    for (Text* text : root->getAllInChildren<Text>(true)) {
      // A text that already uses some other font keeps it when replacedFont is set.
      if (text->font.empty() || replacedFont.empty() || text->font == replacedFont) text->font = targetFont;
    }
}

CB_COMPONENT(ChangedText, t) {
  t.field("targetFont", &ChangedText::targetFont);
  t.field("replacedFont", &ChangedText::replacedFont);
}

}  // namespace cb
