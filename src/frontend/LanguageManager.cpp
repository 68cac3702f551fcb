// LanguageManager, in the order of its hooks: creation (the set-up), the
// language query, the table lookup, the translation of a sub-tree, the
// picture swap; then the player's choice.

#include "frontend/LanguageManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "frontend/LanguageConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/PictureStore.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

Ref<LanguageManager> LanguageManager::_instance;
int LanguageManager::changeType = 2;
LanguageManager::Choice LanguageManager::choice = LanguageManager::Choice::Automatic;

namespace {

/// The packaged pictures of one folder (not its sub-folders), by file name, as sprite names.
std::vector<std::string> packagedPictures(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path dir = Assets::resolve(folder);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".png")
      names.push_back(folder + "/" + entry.path().stem().string());
  if (ec) spdlog::warn("LanguageManager: the picture folder '{}' could not be read ({}); its pictures stay English",
                       dir.string(), ec.message());
  std::sort(names.begin(), names.end());  // directory order differs between machines
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up.

void LanguageManager::onCreate() {
  // 1. First instance wins; it lives for the whole run.
  if (_instance && _instance.get() != this) {
    object().scene().destroy(&object());
    return;
  }
  _instance = this;
  object().scene().keepAcrossScenes(&object());
  spdlog::debug("====Awake===000=");
  // 2. The authoring language's column.
  if (isChinese) changeType = 1;
  // 3. The picture index starts empty.
  ht.clear();
  // 4. The channel SDK's language.
  try {
    languagType = object().scene().engine().system<ChannelBridge>().callActivityInt("getLanguageType");
  } catch (const std::exception& e) {
    spdlog::error("LanguageManager on {}: the channel SDK could not report its language ({}); domestic mode alone "
                  "decides it",
                  object().path(), e.what());
  }
  // 5. The Chinese picture set, folder by folder; spriteArr keeps the last folder only.
  PictureStore& pictures = object().scene().engine().system<PictureStore>();
  for (const char* folder : kPictureFolders) {
    std::vector<std::string> loaded;
    for (const std::string& name : packagedPictures(folder))
      if (auto sprite = pictures.loadPackaged(name)) loaded.push_back(*sprite);
    spriteArr = loaded;
    for (const std::string& sprite : spriteArr) ht.emplace(pictureName(sprite), sprite);  // the first folder wins
  }
  // The player's choice, and every character the table can produce in the interface font.
  choice = readChoice(object().scene().engine().profile());
  static const bool reserved = [] {
    for (const auto& row : LanguageConfig::rows()) {
      Text::reserveGlyphs(row[1]);
      Text::reserveGlyphs(row[2]);
    }
    return true;
  }();
  (void)reserved;
}

void LanguageManager::onDestroy() {
  if (_instance.get() == this) _instance = nullptr;
}

// ---------------------------------------------------------------------------
// The language and the table.

int LanguageManager::mapLanguage(int raw) {
  switch (raw) {
    case 1: return 1;
    case 0: return 2;
    case 2: return 3;
    case 10: return 4;
    case 9: return 5;
    case 3: return 6;
    case 13: return 7;
    case 8: return 8;
    default: return 2;
  }
}

int LanguageManager::getLanguageType() {
  // 1. Chinese in domestic mode, unless the player chose otherwise.
  bool chinese = ADManager::_instance && ADManager::_instance->isGuoNei;
  if (choice == Choice::Chinese) chinese = true;
  if (choice == Choice::English) chinese = false;
  const int raw = chinese ? 1 : 0;
  if (_instance) _instance->languagType = raw;
  // 2. The language code.
  return mapLanguage(raw);
}

std::string LanguageManager::getLanguageText(const std::string& str) {
  const int t = getLanguageType();
  const auto* row = LanguageConfig::find(str, changeType);
  if (!row) return str;
  if (changeType == 2) return std::string((*row)[t == 1 ? 1 : 2]);
  return std::string((*row)[t == 1 || t == 2 ? std::size_t(t) : 2]);
}

// ---------------------------------------------------------------------------
// Translation of a screen.

void LanguageManager::changeText() {
  if (SceneObject* canvas = object().scene().find("Canvas")) changeTextPart(*canvas);
}

void LanguageManager::changeTextPart(SceneObject& gopart) {
  // 1. Current and authoring language.
  const int current = getLanguageType();
  const int authored = authoringLanguage();
  spdlog::debug("{}+{}", current, authored);
  // 2. Nothing to do in the authoring language.
  if (current == authored) return;
  // 3. The sub-tree in hierarchy order, active or not: texts take the font and their translation,
  //    pictures their Chinese copy. A dropdown's options are texts too, shown when it opens.
  std::vector<SceneObject*> stack{&gopart};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (Text* text = o->get<Text>()) {
      text->font = font;
      text->text = getLanguageText(text->text);
    } else if (Image* image = o->get<Image>()) {
      changeEnglishImage(*image);
    }
    if (Dropdown* dropdown = o->get<Dropdown>()) {
      for (DropdownOption& option : dropdown->options) option.text = getLanguageText(option.text);
      dropdown->refreshShownValue();
    }
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

std::string LanguageManager::pictureName(const std::string& sprite) {
  const auto slash = sprite.find_last_of('/');
  return slash == std::string::npos ? sprite : sprite.substr(slash + 1);
}

void LanguageManager::changeEnglishImage(Image& img) {
  if (img.sprite.empty()) return;
  const std::string name = pictureName(img.sprite);
  const auto it = std::find_if(spriteArr.begin(), spriteArr.end(),
                               [&](const std::string& s) { return pictureName(s) == name; });
  if (it != spriteArr.end()) img.sprite = *it;
}

// ---------------------------------------------------------------------------
// The player's choice.

LanguageManager::Choice LanguageManager::readChoice(const ProfileStore& store) {
  const int v = keys::languageChoice().read(store);
  if (v < 0 || v > 2) {
    spdlog::warn("profile: \"LanguageChoice\" holds {}, which is no language choice (0 automatic, 1 Chinese, "
                 "2 English); the language follows the market",
                 v);
    return Choice::Automatic;
  }
  return Choice(v);
}

void LanguageManager::storeChoice(ProfileStore& store, Choice c) {
  keys::languageChoice().write(store, int(c));
  store.save();
  choice = c;
}

std::optional<LanguageManager::Choice> LanguageManager::parseChoice(std::string_view word) {
  if (word == "auto") return Choice::Automatic;
  if (word == "zh") return Choice::Chinese;
  if (word == "en") return Choice::English;
  return std::nullopt;
}

CB_COMPONENT(LanguageManager, t) {
  t.field("isChinese", &LanguageManager::isChinese);
  t.field("font", &LanguageManager::font);
  t.field("printTextArrr", &LanguageManager::printTextArrr);
}

}  // namespace cb
