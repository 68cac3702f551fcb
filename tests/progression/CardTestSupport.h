#pragma once
// Shared by the card-screen tests: the menu scenes as the game ships them,
// optionally with a roster of the test's own in place of the game's (the
// first roster of a run wins, so one made before the scene loads is the one
// the screens use), and the parts of the upgrade panel, the deck screen and
// the character view.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/GameCharacters.h"
#include "battle/Stats.h"
#include "frontend/MenuTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/Card.h"
#include "progression/CharacterView.h"
#include "progression/DeckManager.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeNotification.h"

namespace cb::test {

/// A unit type of a test roster.
struct CardUnit {
  std::string name;
  int price = 10;
  float health = 100, dmg = 10, range = 5, speed = 2;
};

/// Twelve unit types named "Type <id>" with price 10 + id; `prices` overrides the first ones.
inline std::vector<CardUnit> twelveTypes(std::vector<int> prices = {}) {
  std::vector<CardUnit> out;
  for (int i = 0; i < 12; ++i) {
    CardUnit u;
    u.name = "Type " + std::to_string(i);
    u.price = std::size_t(i) < prices.size() ? prices[std::size_t(i)] : 10 + i;
    out.push_back(u);
  }
  return out;
}

/// A roster object made in `scene` before any screen loads; it survives the scene loads.
inline GameCharacters& makeCardRoster(Scene& scene, const std::vector<CardUnit>& units, std::vector<int> cardxLevel) {
  SceneObject* o = scene.createObject("Test roster");
  o->setActive(false);  // wakes once its templates are in
  auto* roster = o->add<GameCharacters>();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const CardUnit& u = units[i];
    nlohmann::json unit = {{"name", u.name},
                           {"components", nlohmann::json::array({{{"type", "Stats"},
                                                                  {"id", int(i)},
                                                                  {"Name", u.name},
                                                                  {"avatar", "avatars/type" + std::to_string(i)},
                                                                  {"price", u.price},
                                                                  {"b_health", u.health},
                                                                  {"b_dmg", u.dmg},
                                                                  {"b_range", u.range},
                                                                  {"b_movSpeed", u.speed},
                                                                  {"isPlayer", true}}})}};
    roster->PlayerCharacters.push_back(Template::fromJson("type" + std::to_string(i) + ".json", unit));
  }
  roster->cardxLevel = std::move(cardxLevel);
  o->setActive(true);
  return *roster;
}

struct CardScreens : MenuScenes {
  CardScreens() { profile().setInt("firstTimeReward", 1); }  // no daily-reward panel over the screens

  // ---- Main menu: the upgrade panel and the deck screen ------------------------------------

  static constexpr const char* kPanel = "/Canvas/Upgrade cards panel";
  static constexpr const char* kInfo = "/Canvas/Upgrade cards panel/Info panel";
  static constexpr const char* kDeck = "/Canvas/Deck panel";

  /// The main menu with its upgrade panel opened by the cards button and every card revealed.
  void openUpgradePanel() {
    enter(kMainMenuScene);
    frames(1);
    click("Cards button");
    run(1.f);  // 0.05 s, then one card every 0.05 s
  }
  UpgradeManager& upgrades() { return *at(kPanel).get<UpgradeManager>(); }
  Card& upgradeCard(int k) { return *upgrades().cards.at(std::size_t(k)); }
  Button& upgradeButton() { return *at(std::string(kInfo) + "/Upgrade button").get<Button>(); }
  std::string info(const std::string& part) { return text(std::string(kInfo) + "/" + part); }

  /// The main menu with its deck screen opened by the deck button, slots and cards filled.
  void openDeck() {
    enter(kMainMenuScene);
    frames(1);
    click("Deck button");
    frames(10);  // the slots appear one per frame, then the cards are filled
  }
  DeckManager& deck() { return *at(kDeck).get<DeckManager>(); }
  int slotType(int s) { return deck().Deck_cards.at(std::size_t(s))->unitId(); }
  bool cardListed(int k) { return deck().cards.at(std::size_t(k))->object().isActive(); }
  bool selectShown(int k) { return deck().selectBtns.at(std::size_t(k))->activeInTree(); }

  // ---- The character scene -----------------------------------------------------------------

  /// The character scene entered directly, once its loading overlay has gone (2 s).
  void openCharacters() {
    enter(kCharacterScene);
    frames(1);
    run(2.1f);
  }
  CharacterView& view() { return *scene().findComponent<CharacterView>(); }
};

/// Fill amount of an image.
inline float fillOf(const Ref<Image>& i) { return i ? i->fillAmount : -1.f; }
inline std::string textOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }

}  // namespace cb::test
