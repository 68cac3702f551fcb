/*
 * Builds the scene a reward box test needs and gives direct access to its parts. A test creates
 * the roster, wraps the box JSON in a scene document and loads it, then constructs BoxParts, which
 * finds the parts by name. The child names are therefore a contract between the JSON builder and
 * BoxParts: renaming one means changing both. The box loads inactive, so a test can set its reward
 * before opening it.
 */
#pragma once
// Shared by the reward box and battle-end tests: a small roster and a reward
// box scene object with every part the box shows.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/GameCharacters.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/RewardBox.h"

namespace cb::test {

/// A roster of `types` unit types named "Unit <id>", with pictures "unit<id>.png" and price 10 + id.
inline GameCharacters& makeRoster(Scene& scene, int types, std::vector<int> cardxLevel = {10, 20, 40}) {
  SceneObject* o = scene.createObject("Roster");
  o->setActive(false);  // wakes once its templates are in
  auto* roster = o->add<GameCharacters>();
  for (int i = 0; i < types; ++i) {
    const std::string n = std::to_string(i);
    // The id equals the position in PlayerCharacters, so a card id works as either.
    nlohmann::json unit = {{"name", "Unit " + n},
                           {"tag", "Knight"},
                           {"components", nlohmann::json::array({{{"type", "Stats"},
                                                                  {"id", i},
                                                                  {"Name", "Unit " + n},
                                                                  {"avatar", "unit" + n + ".png"},
                                                                  {"price", 10 + i},
                                                                  {"isPlayer", true}}})}};
    roster->PlayerCharacters.push_back(Template::fromJson("unit" + n + ".json", unit));
  }
  roster->cardxLevel = std::move(cardxLevel);
  o->setActive(true);
  // The roster belongs to its scene object, so the reference is good only as long as that object
  // exists.
  return *roster;
}

/// A reward box object named `name`, inactive, of reward kind `kind` (0 xp, 1 coins, 2 card).
/// Without `optionalButtons` it has no double and no next button.
inline std::string rewardBoxJson(const std::string& name, int kind, bool optionalButtons = true) {
  // Holds the opening quote and path of a reference, and ref adds the child and the closing quote.
  // For a box named "Box", ref("OkBtn", "OK") yields , "OkBtn": "@/Box/OK" with its leading comma,
  // so it can only follow another field. Names go in unescaped and must not contain quotes or
  // backslashes.
  const std::string at = "\"@/" + name + "/";
  auto ref = [&](const char* field, const char* child) {
    return std::string(", \"") + field + "\": " + at + child + "\"";
  };
  std::string fields = R"("type": "RewardBox", "mRewardType": )" + std::to_string(kind) + ref("AvatarImg", "Avatar") +
                       ref("cardNameText", "Name") + ref("cardLevelText", "Level") + ref("cardNeededText", "Needed") +
                       ref("cardsFoundText", "Found") + ref("FillBar", "Fill") + ref("Hint", "Hint") +
                       ref("CharacterCard", "Card") + ref("CoinsCard", "Coins card") + ref("XpCard", "Xp card") +
                       ref("TotalCashText", "Cash") + ref("TotalCashText2", "Cash after") +
                       ref("highlightCash", "Highlight") + ref("OkBtn", "OK");
  // Field and child are left out together; a field without its child would refer to an object that
  // does not exist.
  if (optionalButtons) fields += ref("DoubleBtn", "Double") + ref("nextBtn", "Next");
  auto text = [](const char* n) { return std::string(R"({"name": ")") + n + R"(", "components": [{"type": "Text"}]})"; };
  auto image = [](const char* n) { return std::string(R"({"name": ")") + n + R"(", "components": [{"type": "Image"}]})"; };
  // The starting state is chosen against what tests look for. Highlight and Hint start hidden, so
  // seeing them active proves the box showed them; the buttons start visible, so seeing them
  // inactive proves the box hid them.
  auto plain = [](const char* n, bool active) {
    return std::string(R"({"name": ")") + n + R"(", "active": )" + (active ? "true" : "false") + "}";
  };
  return R"({"name": ")" + name + R"(", "active": false, "components": [{)" + fields + R"(}], "children": [)" +
         image("Avatar") + "," + text("Name") + "," + text("Level") + "," + text("Needed") + "," + text("Found") + "," +
         image("Fill") + "," + plain("Hint", false) + "," + plain("Card", true) + "," + plain("Coins card", true) + "," +
         plain("Xp card", false) + "," + text("Cash") + "," + text("Cash after") + "," + plain("Highlight", false) +
         "," + plain("OK", true) + (optionalButtons ? "," + plain("Double", true) + "," + plain("Next", true) : "") + "]}";
}

/// The parts of a loaded reward box.
struct BoxParts {
  // Plain pointers into the scene, which owns the objects. They must not be used after the box is
  // destroyed.
  SceneObject* root = nullptr;
  RewardBox* box = nullptr;
  SceneObject *ok = nullptr, *dbl = nullptr /* may be absent */, *next = nullptr /* may be absent */, *hint = nullptr, *highlight = nullptr;
  Text *found = nullptr, *cash = nullptr, *cashAfter = nullptr, *name = nullptr, *level = nullptr, *needed = nullptr;
  Image *fill = nullptr, *avatar = nullptr;

  BoxParts(Scene& scene, const std::string& n) {
    // The box is normally still inactive at this point, as it is looked up before a test opens it.
    root = scene.findByPath("/" + n, true);
    box = root->get<RewardBox>();
    auto child = [&](const char* c) { return root->findChild(c); };
    ok = child("OK");
    // Stays null in a box without optional buttons, as next does, so check both before use.
    dbl = child("Double");
    next = child("Next");
    hint = child("Hint");
    highlight = child("Highlight");
    // The texts and images are dereferenced at once, so these children must exist in every box
    // passed here.
    found = child("Found")->get<Text>();
    cash = child("Cash")->get<Text>();
    cashAfter = child("Cash after")->get<Text>();
    name = child("Name")->get<Text>();
    level = child("Level")->get<Text>();
    needed = child("Needed")->get<Text>();
    fill = child("Fill")->get<Image>();
    avatar = child("Avatar")->get<Image>();
  }
};

}  // namespace cb::test
