// The channel localisation: the language the screens show, the table, the
// companions that translate, replace or show objects by language, the Chinese
// picture set's lookup, and the player's language choice.

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "frontend/Chinese_show.h"
#include "frontend/ItemTransalte.h"
#include "frontend/LanguageConfig.h"
#include "frontend/LanguageManager.h"
#include "frontend/MenuTestSupport.h"
#include "frontend/Settings.h"
#include "frontend/TranslateObject.h"
#include "frontend/guoneishow.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/RecordingChannelSdk.h"
#include "platform/ui/Dropdown.h"
#include "progression/ProfileKeys.h"
#include "store/StoreTestSupport.h"
#include "support/GameBinary.h"
#include "support/TestEngine.h"

namespace cb::test {
namespace {

/// Every run-wide value of the localisation back at its start-of-run state.
void freshRun() {
  // These are statics that outlive an engine, so a value left by one test would reach the next. 2
  // goes with screens authored in English; a manager authored in Chinese sets 1.
  LanguageManager::changeType = 2;
  LanguageManager::choice = LanguageManager::Choice::Automatic;
  guoneishow::hasshow = false;
}

/// An ad manager of the given market and a language manager, on a recording channel SDK.
struct Localised : TestEngine {
  // Borrowed pointers: the bridge owns the SDK, and the scene's objects own the two components.
  RecordingChannelSdk* sdk = nullptr;
  LanguageManager* manager = nullptr;
  ADManager* ads = nullptr;

  explicit Localised(bool domestic, bool authoredInChinese = false, int sdkLanguage = 1) {
    // Reset before the manager is made, since waking it writes to these statics.
    freshRun();
    sdk = &engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    // Set before the manager wakes, because waking is when it asks the SDK.
    sdk->answers["getLanguageType"] = sdkLanguage;
    SceneObject* ad = scene().createObject("ADManager");
    // Kept inactive while the field is set, so that the component wakes with its market already
    // chosen. The language manager below is built the same way.
    ad->setActive(false);
    ads = ad->add<ADManager>();
    ads->Locale_area = domestic ? ADManager::gnhw::CN : ADManager::gnhw::EN;
    ad->setActive(true);
    // Made after the ad manager, whose market decides the language as long as the player has made
    // no choice.
    SceneObject* lm = scene().createObject("LanguageManager");
    lm->setActive(false);
    manager = lm->add<LanguageManager>();
    manager->isChinese = authoredInChinese;
    manager->font = "WenQuanYi";
    lm->setActive(true);
  }
  // Reset on the way out too, for the tests that build their engine without this helper.
  ~Localised() { freshRun(); }

  /// A screen "Canvas" with one text per entry, translated by a TranslateObject on its first frame.
  std::vector<Text*> screen(const std::vector<std::string>& texts) {
    // Inactive until every text is in place, so that TranslateObject finds the finished screen
    // when its first frame runs.
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->setActive(false);
    std::vector<Text*> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SceneObject* o = scene().createObject("Text " + std::to_string(i), canvas);
      if (i % 2 == 1) o->setActive(false);  // hidden texts are translated too
      out.push_back(o->add<Text>());
      out.back()->text = texts[i];
    }
    canvas->add<TranslateObject>();
    canvas->setActive(true);
    frames(1);
    return out;
  }
};

TEST(LanguageManager, RawLanguageValuesMapToLanguageCodes) {
  // The last three raw values (4, -1 and 99) have no code of their own and fall back to 2, the
  // same code as raw 0.
  const std::vector<std::pair<int, int>> table{{1, 1}, {0, 2}, {2, 3}, {10, 4}, {9, 5}, {3, 6},
                                               {13, 7}, {8, 8}, {4, 2}, {-1, 2}, {99, 2}};
  for (const auto& [raw, code] : table) EXPECT_EQ(LanguageManager::mapLanguage(raw), code) << raw;
}

TEST(LanguageManager, TheTableHoldsTheFixedRowsAndEachTextOnce) {
  const auto& t = LanguageConfig::languageArray;
  // Asserted, because the rows are indexed below. In a row, index 1 is the Chinese text and index
  // 2 the English one.
  ASSERT_EQ(t.size(), 155u);
  const std::vector<std::pair<std::string, std::string>> first{
      {"树叶伪装", "Leaf camouflage"}, {"玩家", "Player"}, {"会员", "VIP"}, {"军人", "Soldier Man"}};
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(t[i][1], first[i].first);
    EXPECT_EQ(t[i][2], first[i].second);
  }
  EXPECT_EQ(t.back()[2], "Sun Glasses");
  std::set<std::string_view> english;
  // insert() reports false for an English text seen before. Lookups go by that text, so a second
  // row for it would make the answer ambiguous.
  for (const auto& row : LanguageConfig::rows()) {
    EXPECT_EQ(row[0], "1.0");
    EXPECT_TRUE(english.insert(row[2]).second) << "two rows for " << row[2];
  }
  EXPECT_TRUE(LanguageConfig::arlarr.empty());
}

TEST(LanguageManager, OutsideDomesticModeEnglishScreensStayAsTheyAreAndDomesticOnlyObjectsHide) {
  // The market asks for English and the screens are authored in English, so there is nothing to
  // translate.
  Localised l(false);
  SceneObject* domesticOnly = l.scene().createObject("Privacy");
  SceneObject* loading = l.scene().createObject("Loading");
  domesticOnly->add<guoneishow>()->loading = loading;
  // This also runs the frame in which guoneishow starts, so both of its objects are checked only
  // afterwards.
  auto texts = l.screen({"Player", "Easy Room 2", "Settings"});
  EXPECT_EQ(texts[0]->text, "Player");
  EXPECT_EQ(texts[1]->text, "Easy Room 2");
  EXPECT_EQ(texts[2]->text, "Settings");
  EXPECT_EQ(texts[0]->font, "") << "a screen in its own language keeps its fonts";
  EXPECT_FALSE(domesticOnly->isActive());
  EXPECT_FALSE(loading->isActive());
  EXPECT_EQ(LanguageManager::getLanguageType(), 2);
  // The helper's SDK answered 1 on waking; the language queries since then have overwritten it
  // with 0.
  EXPECT_EQ(l.manager->languagType, 0);
}

TEST(LanguageManager, InDomesticModeEnglishTextsTurnChineseAndUnknownOnesKeepTheirWordsButTakeTheFont) {
  Localised l(true);
  // Two plain rows, a text with a number in it, and one sentence that the table does not hold.
  auto texts = l.screen({"Player", "Easy Room 2", "Tap the dragon twice", "Not enough coins!"});
  EXPECT_EQ(texts[0]->text, "玩家");
  // The second argument of find() is the column to search, here the English one; at(1) then takes
  // the Chinese text from the row found.
  EXPECT_EQ(texts[1]->text, std::string(LanguageConfig::find("Easy Room 2", 2)->at(1)));
  EXPECT_EQ(texts[1]->text, "简单房间 2");
  EXPECT_EQ(texts[2]->text, "Tap the dragon twice");
  EXPECT_EQ(texts[3]->text, "金币不足！");
  for (const Text* t : texts) EXPECT_EQ(t->font, "WenQuanYi");
  EXPECT_EQ(LanguageManager::getLanguageType(), 1);
  EXPECT_EQ(LanguageManager::getLanguageText("Sun Glasses"), "太阳镜");
  EXPECT_EQ(LanguageManager::getLanguageText("玩家"), "玩家") << "lookups are in the authoring column only";
}

TEST(LanguageManager, ScreensAuthoredInChineseTurnEnglishOutsideDomesticMode) {
  // The reverse direction: Chinese is the authoring language, and the market asks for English.
  Localised l(false, true);
  EXPECT_EQ(LanguageManager::changeType, 1);
  // "玩家" is found in the Chinese column and becomes "Player". "Player" is not in that column, so
  // it stays as it is.
  auto texts = l.screen({"玩家", "Player"});
  EXPECT_EQ(texts[0]->text, "Player");
  EXPECT_EQ(texts[1]->text, "Player");
}

TEST(LanguageManager, DropdownOptionsAreTranslatedWithTheirCaption) {
  Localised l(true);
  SceneObject* canvas = l.scene().createObject("Canvas");
  canvas->setActive(false);
  auto* d = canvas->add<Dropdown>();
  // The third option is not an English text of the table, so it must come through unchanged.
  d->options = {{"Off", ""}, {"High", ""}, {"中文", ""}};
  d->value = 1;
  // The caption is given no text here, so the "高" expected below has to come from option 1,
  // "High", the selected one.
  d->captionText = l.scene().createObject("Label", canvas)->add<Text>();
  canvas->add<TranslateObject>();
  canvas->setActive(true);
  l.frames(1);
  EXPECT_EQ(d->options[0].text, "关");
  EXPECT_EQ(d->options[2].text, "中文");
  EXPECT_EQ(d->captionText->text, "高");
}

TEST(LanguageManager, TheFirstManagerLivesOnAndLogsItsWakingOnce) {
  LogCapture log;
  // The level is global to the process. It is lowered to debug so that the waking line is not
  // filtered out, and put back to info after the block.
  spdlog::set_level(spdlog::level::debug);
  {
    Localised l(false, false, 7);
    EXPECT_EQ(l.manager->languagType, 7) << "the SDK's answer, until the first query";
    SceneObject* second = l.scene().createObject("Second");
    second->add<LanguageManager>();
    // A Ref turns empty when its object is destroyed, whereas the raw pointer would dangle after
    // the frame.
    Ref<SceneObject> copy = second;
    l.frames(1);
    EXPECT_FALSE(copy) << "a second manager removes its object";
    EXPECT_EQ(LanguageManager::_instance.get(), l.manager);
  }
  spdlog::set_level(spdlog::level::info);
  const std::string text = log.text();
  std::size_t n = 0;
  // Counts the occurrences by searching on from just past each hit. A second line would mean that
  // the surplus manager had also gone through its waking.
  for (std::size_t at = text.find("====Awake===000="); at != std::string::npos; at = text.find("====Awake===000=", at + 1)) ++n;
  EXPECT_EQ(n, 1u) << text;
}

TEST(LanguageManager, AFailedLanguageQueryKeepsTheGameGoing) {
  freshRun();
  TestEngine te;
  auto& sdk = te.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
  // Set before the manager exists, because the query is made while it wakes.
  sdk.failing = {"getLanguageType"};
  // The object is active, so the component wakes inside add() and the failed query is already over
  // when the field is checked.
  auto* m = te.scene().createObject("LanguageManager")->add<LanguageManager>();
  EXPECT_EQ(m->languagType, 1);
  EXPECT_EQ(LanguageManager::getLanguageType(), 2) << "no ad manager: not domestic";
}

TEST(LanguageManager, OnlyTheLastPictureFolderIsSearchedWhenAPictureIsSwapped) {
  Localised l(true);
  ASSERT_FALSE(l.manager->spriteArr.empty()) << "the Chinese picture set is packaged";
  // rfind() with position 0 tests only the start of the string: every path must begin with this
  // folder.
  for (const std::string& s : l.manager->spriteArr) EXPECT_EQ(s.rfind("chinese/UI 2.0/2.0/", 0), 0u) << s;
  // Every folder's pictures are indexed, the first folder winning a name.
  EXPECT_EQ(l.manager->ht.at("title"), "chinese/Textures/title");
  EXPECT_EQ(l.manager->ht.at("loading"), "chinese/Textures/loading");
  // The index is keyed by the bare file name, so a picture in a subfolder is found without its
  // folder.
  EXPECT_EQ(l.manager->ht.at("level3"), "chinese/Textures/LevelIcon/level3");
  struct Case {
    std::string sprite, after;
  };
  // Pictures are matched by the last part of their path: "captions/title" is looked up as "title".
  // One that is missing from the last folder keeps its path, even when the index above knows its
  // name.
  const std::vector<Case> cases{
      {"captions/title", "chinese/UI 2.0/2.0/title"},  // in the last folder
      {"captions/next", "captions/next"},              // only in "chinese/UI 2.0"
      {"captions/loading", "captions/loading"},        // only in "chinese/Textures"
      {"captions/level3", "captions/level3"},          // only in the level icons
      {"ui/star", "ui/star"},                          // not in the set
      {"", ""},                                        // no picture
  };
  for (const Case& c : cases) {
    Image img;
    img.sprite = c.sprite;
    l.manager->changeEnglishImage(img);
    EXPECT_EQ(img.sprite, c.after) << c.sprite;
  }
}

TEST(ItemTransalte, ReplacesTextFontAndPictureOnlyInTheOtherLanguage) {
  // The same object is built in both markets: the English one must leave all three values alone,
  // the domestic one must replace them all.
  for (bool domestic : {false, true}) {
    Localised l(domestic);
    SceneObject* o = l.scene().createObject("Level icon");
    o->setActive(false);
    auto* text = o->add<Text>();
    text->text = "Level 3";
    auto* image = o->add<Image>();
    image->sprite = "captions/level3";
    auto* item = o->add<ItemTransalte>();
    item->transstr = "第3关";
    item->trancsprite = "chinese/Textures/LevelIcon/level3";
    // Woken only now, with the replacement text and picture already set.
    o->setActive(true);
    l.frames(1);
    EXPECT_EQ(text->text, domestic ? "第3关" : "Level 3");
    EXPECT_EQ(text->font, domestic ? "WenQuanYi" : "");
    EXPECT_EQ(image->sprite, domestic ? "chinese/Textures/LevelIcon/level3" : "captions/level3");
  }
}

TEST(Chinese_show, ShowsTheObjectExactlyInItsLanguage) {
  // All four pairings of market and type are tried.
  for (bool domestic : {false, true})
    for (auto type : {Chinese_show::showType::chinese_show, Chinese_show::showType::english_show}) {
      Localised l(domestic);
      SceneObject* o = l.scene().createObject("Note");
      auto* show = o->add<Chinese_show>();
      // Setting the type after add() on an active object is early enough, since it is read only
      // when showorhide() is called.
      show->chinaShow = type;
      l.frames(1);
      EXPECT_TRUE(o->isActive()) << "the component does nothing by itself";
      show->showorhide();
      // Both sides are true or both false when the object should show. In the English market an
      // english_show object gives false == false, so it is active; a chinese_show object gives
      // false == true, so it is hidden.
      EXPECT_EQ(o->isActive(), domestic == (type == Chinese_show::showType::chinese_show)) << domestic;
    }
}

TEST(guoneishow, TheLoadingObjectShowsOnTheFirstStartInARunOnly) {
  // The helper clears hasshow, so the first holder below counts as the first start of the run.
  Localised l(true);
  std::vector<SceneObject*> loadings;
  for (int k = 0; k < 2; ++k) {  // one per scene, the second started later
    SceneObject* holder = l.scene().createObject("Domestic " + std::to_string(k));
    SceneObject* loading = l.scene().createObject("Loading " + std::to_string(k));
    // Hidden to begin with, so an active loading object can only have been shown by its holder.
    loading->setActive(false);
    holder->setActive(false);
    holder->add<guoneishow>()->loading = loading;
    holder->setActive(true);
    l.frames(1);
    EXPECT_TRUE(holder->isActive());
    loadings.push_back(loading);
  }
  EXPECT_TRUE(loadings[0]->isActive());
  // The first holder set hasshow, and the second, finding it set, left its loading object hidden.
  EXPECT_FALSE(loadings[1]->isActive());
  EXPECT_TRUE(guoneishow::hasshow);
}

TEST(LanguageManager, ThePlayersChoiceOverridesTheMarketForTextsButNotForAdverts) {
  struct Case {
    bool domestic;
    LanguageManager::Choice choice;
    std::string player;
  };
  using C = LanguageManager::Choice;
  // Each market is paired with each choice. Only the Automatic rows follow the market; in the
  // others the text follows the choice, even where the two disagree.
  const std::vector<Case> cases{{false, C::Automatic, "Player"}, {true, C::Automatic, "玩家"},
                                {false, C::Chinese, "玩家"},     {true, C::English, "Player"},
                                {true, C::Chinese, "玩家"},      {false, C::English, "Player"}};
  for (const Case& c : cases) {
    Localised l(c.domestic);
    // Stored after the manager has woken, so this also checks that a choice takes effect without a
    // new manager.
    LanguageManager::storeChoice(l.engine.profile(), c.choice);
    auto texts = l.screen({"Player"});
    EXPECT_EQ(texts[0]->text, c.player) << c.domestic << " " << int(c.choice);
    EXPECT_EQ(l.ads->isGuoNei, c.domestic);
    EXPECT_EQ(l.ads->ggtype, c.domestic ? 1 : 3) << "the advertising type follows the market alone";
    EXPECT_EQ(keys::languageChoice().read(l.engine.profile()), int(c.choice));
  }
}

TEST(LanguageManager, TheStoredChoiceIsReadOnWakingAndAStrangeValueMeansAutomatic) {
  for (const auto& [stored, expected] : std::vector<std::pair<int, LanguageManager::Choice>>{
           {0, LanguageManager::Choice::Automatic}, {1, LanguageManager::Choice::Chinese},
           {2, LanguageManager::Choice::English}, {7, LanguageManager::Choice::Automatic},
           {-1, LanguageManager::Choice::Automatic}}) {
    // Each case starts from Automatic, so that one case's choice cannot pass for the next one's.
    freshRun();
    TestEngine te;
    te.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    // Written before the manager is added, because the profile is read as it wakes.
    keys::languageChoice().write(te.engine.profile(), stored);
    te.scene().createObject("LanguageManager")->add<LanguageManager>();
    EXPECT_EQ(LanguageManager::choice, expected) << stored;
    // A strange value such as 7 is taken as Automatic in memory only; the profile still holds 7.
    EXPECT_EQ(keys::languageChoice().read(te.engine.profile()), stored) << "reading changes nothing";
  }
  freshRun();
  // The words are matched exactly, with case. Unknown ones give no value rather than Automatic, so
  // a caller can tell a mistake from "auto".
  const std::vector<std::pair<std::string, std::optional<LanguageManager::Choice>>> words{
      {"auto", LanguageManager::Choice::Automatic}, {"zh", LanguageManager::Choice::Chinese},
      {"en", LanguageManager::Choice::English}, {"EN", std::nullopt}, {"", std::nullopt}, {"fr", std::nullopt}};
  for (const auto& [word, choice] : words) EXPECT_EQ(LanguageManager::parseChoice(word), choice) << word;
}

TEST(LanguageManager, EveryCharacterTheTableCanProduceIsReservedInTheInterfaceFont) {
  Localised l(true);
  const std::string& reserved = Text::reservedGlyphs();
  // find() looks for the row's Chinese text in one piece, so the reserved string has to contain it
  // unbroken; the same characters scattered about would not pass.
  for (const auto& row : LanguageConfig::rows()) EXPECT_NE(reserved.find(row[1]), std::string::npos) << row[2];
}

TEST(LanguageManager, TheSettingsMenuChoiceIsStoredAndTheMenuOpensAgainInIt) {
  freshRun();
  MenuScenes m;
  m.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
  m.enter(kMainMenuScene);
  m.frames(2);
  // Walks the whole tree with an explicit stack and counts exact matches. Activity is not looked
  // at, so texts on closed panels count too.
  const auto count = [&](const std::string& words) {
    int n = 0;
    std::vector<SceneObject*> stack(m.scene().roots().begin(), m.scene().roots().end());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      for (SceneObject* c : o->children()) stack.push_back(c);
      if (const Text* t = o->get<Text>(); t && t->text == words) ++n;
    }
    return n;
  };
  // Shows that the menu began in English; without this the zero expected further down would prove
  // nothing.
  EXPECT_GT(count("Settings"), 0);
  Settings* settings = m.scene().findByPath("/Canvas", true)->getInChildren<Settings>(true);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->languageDropdown);
  // 1 is the dropdown's entry for Chinese and also the number stored in the profile.
  settings->SetLanguage(1);
  // Frames for the main menu to open again; it is the new menu that is searched below.
  m.frames(3);
  EXPECT_EQ(keys::languageChoice().read(m.profile()), 1);
  EXPECT_EQ(m.activeScene(), kMainMenuScene);
  EXPECT_EQ(count("Settings"), 0);
  EXPECT_GT(count("设置"), 0);
  // Looked up afresh, because the earlier pointer belongs to the menu that was replaced.
  settings = m.scene().findByPath("/Canvas", true)->getInChildren<Settings>(true);
  EXPECT_EQ(settings->languageDropdown->get<Dropdown>()->value, 1) << "the choice shows in the menu";
  // MenuScenes does not reset the statics itself, and the choice made here would carry over into
  // later tests.
  freshRun();
}

TEST(LanguageManager, TheLanguageOptionStoresTheChoiceInTheProfile) {
  ScratchDir dir;
  const std::string profile = (dir / "profile.sqlite3").string();
  // Runs the real program for two frames with its own profile in the scratch folder, so no other
  // profile is touched.
  const GameRun r = game({"--headless", "--frames", "2", "--language", "zh", "--profile", profile}, dir.path);
  ASSERT_EQ(r.code, 0) << r.log;
  // Opened after the game has ended, so the value is read from the file and not from anything kept
  // in memory.
  ProfileStore store(profile);
  EXPECT_EQ(keys::languageChoice().read(store), 1);
}

// The game's scenes -----------------------------------------------------------------

/// Texts that show as they are in both languages: numbers, counts and symbols, the names of the
/// two languages in the language choice, and the game's own Chinese texts.
bool staysAsItIs(const std::string& text) {
  // The first part takes texts made up wholly of digits, spaces and signs, so "x3" and "12/30"
  // match but "Level 3" does not. The second part lists a few whole words. Static, so the
  // expression is compiled once.
  static const std::regex kNumbersAndSymbols(R"(^[\s\d%/:+\-.,x<>?!↑↓←→]*$|^(v|x|X|II|AD)$)");
  static const std::set<std::string> kNames{"中文", "English"};
  return std::regex_match(text, kNumbersAndSymbols) || kNames.count(text) != 0;
}

bool hasLatinLetters(const std::string& s) {
  // Looks at ASCII letters only. The bytes of a Chinese character in UTF-8 all lie above that
  // range, so none is mistaken for a letter.
  return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

TEST(LanguageManager, EveryTextOfEveryScreenShowsInTheChosenLanguageShownOrHidden) {
  // Automatic is left out, as it would follow the market instead of a fixed language.
  for (auto choice : {LanguageManager::Choice::Chinese, LanguageManager::Choice::English}) {
    for (int index : {kStartupScene, kMainMenuScene, kLevelSelectionScene, kBattleScene, kCharacterScene, kMatchScene}) {
      freshRun();
      MenuScenes m;
      m.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
      // Stored before the scene is entered, so the first texts are already shown in this language.
      LanguageManager::storeChoice(m.profile(), choice);
      m.enter(index);
      m.run(1.f);  // tips and other texts that code sets show by then
      std::vector<std::string> wrong;
      std::vector<SceneObject*> stack(m.scene().roots().begin(), m.scene().roots().end());
      while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (SceneObject* c : o->children()) stack.push_back(c);
        const Text* t = o->get<Text>();
        // Hidden panels count: they show later (end screens, dialogs, notices).
        if (!t || t->text.empty() || staysAsItIs(t->text)) continue;
        // A text with Latin letters must be a known text of the chosen language: column 1 of the
        // table for Chinese, column 2 for English. A Chinese text may hold Latin letters if the
        // table has it that way. Texts without such letters pass in both languages.
        const bool ok = choice == LanguageManager::Choice::Chinese
                            ? !hasLatinLetters(t->text) || LanguageConfig::find(t->text, 1)
                            : !hasLatinLetters(t->text) || LanguageConfig::find(t->text, 2);
        // Collected rather than failed one by one, so that a single run lists every wrong text
        // with its place in the scene.
        if (!ok) wrong.push_back(o->path() + ": \"" + t->text + "\"");
      }
      // The lambda that joins the list runs only when the expectation fails, since the message is
      // not evaluated otherwise.
      EXPECT_TRUE(wrong.empty()) << "scene " << index << (choice == LanguageManager::Choice::Chinese ? " in Chinese" : " in English")
                                 << ":\n" << [&] { std::string s; for (auto& w : wrong) s += "  " + w + "\n"; return s; }();
      m.frames(1);
    }
  }
  freshRun();
}

}  // namespace
}  // namespace cb::test
