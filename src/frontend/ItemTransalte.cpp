#include "frontend/ItemTransalte.h"

#include "frontend/LanguageManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

void ItemTransalte::onFirstFrame() {
  // 1. Only in the language the screens are not authored in.
  if (!LanguageManager::translating()) return;
  // 2. The text and the manager's font.
  if (Text* text = object().get<Text>()) {
    const LanguageManager* manager = LanguageManager::_instance.get();
    if (manager && !manager->font.empty() && text->font != manager->font) text->font = manager->font;
    text->text = transstr;
  }
  // 3. The picture. (Our images are one kind; a raw image is an image with a picture too.)
  if (Image* image = object().get<Image>(); image && !trancsprite.empty()) image->sprite = trancsprite;
}

CB_COMPONENT(ItemTransalte, t) {
  t.field("transstr", &ItemTransalte::transstr);
  t.field("trancsprite", &ItemTransalte::trancsprite);
}

}  // namespace cb
