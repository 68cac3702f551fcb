#pragma once
// LanguageManager: the one component that decides whether the screens show in
// Chinese or English, translates the texts of a screen through LanguageConfig,
// and swaps pictures for the same-named ones of the Chinese picture set.
//
// It sits beside the ad manager in the start-up scene, survives scene loads,
// and is reached as LanguageManager::_instance (first instance wins; a later
// copy destroys its object). The screens are authored in one language
// (`isChinese`); TranslateObject, ItemTransalte, Chinese_show and guoneishow
// apply the current language to their own sub-trees.
//
// The language follows domestic mode (ADManager::isGuoNei) unless the player
// chose one in the settings or with --language (the "LanguageChoice" profile
// key). The choice changes texts and pictures only; the advertising rules of
// domestic mode stay with the ad manager.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Image;
class ProfileStore;
class SceneObject;

class LanguageManager : public Component {
 public:
  /// The player's language choice, as stored under "LanguageChoice".
  enum class Choice : int { Automatic = 0, Chinese = 1, English = 2 };

  /// The packaged folders of the Chinese picture set, in loading order; only the last one
  /// loaded is searched by changeEnglishImage.
  static constexpr const char* kPictureFolders[] = {"chinese/Textures", "chinese/Textures/LevelIcon",
                                                    "chinese/UI 2.0", "chinese/UI 2.0/2.0"};

  /// The live instance; tests false until one wakes and once it is destroyed.
  static Ref<LanguageManager> _instance;

  int languagType = 1;          ///< Raw language value: the SDK's answer, then 1 (Chinese) or 0.
  bool isChinese = false;       ///< The screens are authored in Chinese (scene).
  std::string font;             ///< Font given to every translated text (scene); empty: the default font.
  bool printTextArrr = false;   ///< Not used at run time (scene).
  std::vector<std::string> spriteArr;  ///< Sprite names of the last picture folder loaded.
  /// The authoring language's column of the table: 1 Chinese, 2 English.
  static int changeType;
  std::map<std::string, std::string> ht;  ///< Every picture of the Chinese set: picture name to sprite.

  /// The choice in force for this run; read from the profile on creation, set by the settings.
  static Choice choice;

  void onCreate() override;
  void onDestroy() override;

  /// The current language: 1 Chinese, 2 English (3 to 8 only for raw values that never arise).
  static int getLanguageType();
  /// The translation of `str` into the current language, or `str` itself without a row.
  static std::string getLanguageText(const std::string& str);
  /// Translates the object named "Canvas" and everything under it.
  void changeText();
  /// Translates `gopart` and everything under it, active or not.
  void changeTextPart(SceneObject& gopart);
  /// Gives `img` the same-named picture of the last picture folder loaded, if there is one.
  void changeEnglishImage(Image& img);

  /// The language code of a raw language value (1 -> 1, 0 -> 2, 2 -> 3, 10 -> 4, 9 -> 5,
  /// 3 -> 6, 13 -> 7, 8 -> 8, anything else -> 2).
  static int mapLanguage(int raw);
  /// Whether the screens are authored in English (changeType 2): 2, else 1.
  static int authoringLanguage() { return changeType == 2 ? 2 : 1; }
  /// Whether the current language differs from the authoring one.
  static bool translating() { return getLanguageType() != authoringLanguage(); }

  /// The stored choice; a value out of range reads as Automatic, with a warning.
  static Choice readChoice(const ProfileStore& store);
  /// Stores and saves the choice and makes it the one in force.
  static void storeChoice(ProfileStore& store, Choice c);
  /// "auto", "zh" or "en"; nothing for any other word.
  static std::optional<Choice> parseChoice(std::string_view word);

  /// The picture name of a sprite: its last path part ("chinese/UI 2.0/2.0/title" gives "title").
  static std::string pictureName(const std::string& sprite);
};

}  // namespace cb
