#pragma once
// A deployment field for the deployment and deploy-bot tests: a roster of unit
// templates, a ground box tagged "Battle ground" (top at y = 0), a camera
// tagged "MainCamera" looking at it from the player's side (negative z), a
// canvas with the named interface objects, and the object "Manager" with the
// deployment on it. Tests add their own objects to the scene file.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "battle/CharacterManager.h"
#include "battle/GameCharacters.h"
#include "battle/Manager.h"
#include "battle/Mobile.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace cb::test {

using json = nlohmann::json;

struct UnitType {
  std::string name;
  int price = 10;
  json extra = json::array();  ///< More components (an archer, a wizard's behaviour).
};

/// A player unit template: its record, a box to be tapped, and a sleeping behaviour (disabled,
/// so that no unit logic runs; the deployment only flips its fields).
inline json unitTemplate(int id, const UnitType& u) {
  json comps = {{{"type", "Stats"},
                 {"id", id},
                 {"Name", u.name},
                 {"price", u.price},
                 {"avatar", u.name + ".png"},
                 {"isPlayer", true},
                 {"b_health", 100},
                 {"b_dmg", 10},
                 {"b_range", 5},
                 {"b_movSpeed", 2}},
                {{"type", "BoxCollider"}, {"size", {0.8, 2, 0.8}}, {"center", {0, 1, 0}}},
                {{"type", "Character"}, {"enabled", false}, {"lives", 100}}};
  for (const json& c : u.extra) comps.push_back(c);
  return {{"name", u.name}, {"tag", "Knight"}, {"transform", {{"rotation", {0, 90, 0}}}}, {"components", comps}};
}

/// An interface element at a screen rectangle (bottom-left corner x, y), with an image to hit.
inline json uiElement(const std::string& name, float x, float y, float w, float h, json extra = json::array(),
                      json children = json::array()) {
  json comps = {{{"type", "UiRect"},
                 {"anchorMin", {0, 0}},
                 {"anchorMax", {0, 0}},
                 {"pivot", {0, 0}},
                 {"offset", {x, y}},
                 {"sizeOffset", {w, h}}},
                {{"type", "Image"}}};
  for (const json& c : extra) comps.push_back(c);
  return {{"name", name}, {"components", comps}, {"children", children}};
}

/// A deck button with its texts and stats panel, at the top of the screen.
inline json deckButton(int slot) {
  const std::string name = "Slot" + std::to_string(slot);
  const std::string at = "@/Canvas/Character buttons/" + name;
  auto text = [](const std::string& n) { return json{{"name", n}, {"components", {{{"type", "Text"}}}}}; };
  return uiElement(name, 20.f + 110.f * float(slot), 610.f, 100.f, 100.f,
                   {{{"type", "Outline"}},
                    {{"type", "Stats"}, {"price", 99}},
                    {{"type", "CharacterBtn"},
                     {"LevelText", at + "/Level"},
                     {"PriceText", at + "/Price"},
                     {"PriceText2", at + "/Stats/Price"},
                     {"avatar", at},
                     {"NameText", at + "/Stats/Name"},
                     {"HealthText", at + "/Stats/Health"},
                     {"RangeText", at + "/Stats/Range"},
                     {"DmgText", at + "/Stats/Damage"},
                     {"SpeedText", at + "/Stats/Speed"},
                     {"StatsOBJ", at + "/Stats"}}},
                   {text("Level"),
                    text("Price"),
                    {{"name", "Stats"},
                     {"children", {text("Price"), text("Name"), text("Health"), text("Range"), text("Damage"), text("Speed")}}}});
}

/// Resets the battle's shared state around a test.
inline void resetDeploymentState() {
  Manager::canStart = Manager::victory = Manager::gameOver = false;
  CharacterManager::gold = 0;
  CharacterManager::selectionMode = false;
  CharacterManager::target.reset();
  Mobile::camEnabled = true;
  Mobile::deployMode = false;
  Mobile::selectionModeMove = false;
}

struct DeploymentField : TestEngine {
  explicit DeploymentField(unsigned seed = 1) : TestEngine(seed) {}

  /// Puts the roster in place (it survives the scene load), then loads the field with `deck`
  /// buttons, the deployment's fields over its defaults, and `objects`; runs the first frame.
  void build(const std::vector<UnitType>& roster, int deck, const json& fields, const std::vector<json>& objects) {
    SceneObject* r = scene().createObject("Roster");
    r->setActive(false);
    auto* gc = r->add<GameCharacters>();
    for (std::size_t i = 0; i < roster.size(); ++i)
      gc->PlayerCharacters.push_back(Template::fromJson(roster[i].name + ".json", unitTemplate(int(i), roster[i])));
    gc->cardxLevel = {2, 4, 8};
    r->setActive(true);

    json buttons = json::array(), cards = json::array();
    for (int i = 0; i < deck; ++i) {
      buttons.push_back(deckButton(i));
      cards.push_back("@/Canvas/Character buttons/Slot" + std::to_string(i));
    }
    json cm = {{"type", "CharacterManager"},
               {"startGold", 10},
               {"BombRange", 10},
               {"Deck_cards", cards},
               {"startBtn", "@/Start button"},
               {"bombRange", "@/Bomb marker"},
               {"selectButton", "@/Canvas/Select button"},
               {"cursorTexture", "cursor.png"},
               {"cursorTexture1", "select-cursor.png"},
               {"highlightColor", {1, 1, 0, 1}},
               {"baseColor", {0, 0, 0, 0.5}}};
    if (fields.is_object()) cm.merge_patch(fields);
    json all = {
        {{"name", "Ground"},
         {"tag", "Battle ground"},
         {"transform", {{"position", {0, -0.5, 0}}}},
         {"components", {{{"type", "BoxCollider"}, {"size", {60, 1, 60}}}}}},
        {{"name", "Main Camera"},
         {"tag", "MainCamera"},
         {"transform", {{"position", {0, 40, -45}}, {"rotation", {45, 0, 0}}}},
         {"components", {{{"type", "Camera"}}}}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {uiElement("gold text", 1100, 20, 150, 40, {{{"type", "Text"}}}),
           uiElement("gold warning", 500, 300, 280, 60),
           uiElement("Select button", 1180, 600, 80, 80),
           uiElement("Panel", 0, 0, 300, 200),
           {{"name", "Character buttons"}, {"children", buttons}}}}},
        {{"name", "Start button"}, {"active", false}},
        {{"name", "Bomb marker"}, {"active", false}, {"components", {{{"type", "Light"}, {"lightType", "spot"}}}}},
        {{"name", "Manager"}, {"components", {cm}}}};
    for (const json& o : objects) all.push_back(o);
    load(json{{"objects", all}}.dump());
    // Effects are template files in the game; here they are made in memory.
    deployment().newUnitEffect = Template::fromJson("spawn-effect.json", {{"name", "Spawn effect"}});
    deployment().bombExplosion = Template::fromJson("explosion.json", {{"name", "Explosion"}});
    frames(1);
  }

  CharacterManager& deployment() { return *scene().find("Manager")->get<CharacterManager>(); }

  /// What the opening does when it ends: shows the unit list and fills the deck.
  void openDeployment() {
    CharacterManager& cm = deployment();
    cm.characterList->setActive(true);
    cm.startRoutine(cm.UpdateCardsDelay());
    frames(1);
  }

  Input& input() { return engine.system<Input>(); }
  static glm::vec2 screenOf(const glm::vec3& world) {
    const glm::vec3 s = Camera::main()->worldToScreen(world);
    return {s.x, s.y};
  }
  /// What the deployment's ray through a pixel meets.
  static RayHit rayAt(glm::vec2 pixel) {
    RayHit hit;
    Physics::raycast(Camera::main()->rayThroughScreen(pixel), hit);
    return hit;
  }
  void pointAt(glm::vec2 p) {
    input().feedMouseMove(p);
    frames(1);
  }
  void press(glm::vec2 p) {
    input().feedMouseMove(p);
    input().feedMouseButton(0, true);
    frames(1);
  }
  void release(glm::vec2 p) {
    input().feedMouseMove(p);
    input().feedMouseButton(0, false);
    frames(1);
  }
  void tap(glm::vec2 p) {
    press(p);
    release(p);
  }
  void tapWorld(const glm::vec3& world) { tap(screenOf(world)); }

  /// The units placed so far (children of "Characters").
  std::vector<SceneObject*> placed() {
    std::vector<SceneObject*> out;
    if (SceneObject* parent = deployment().characterParent.get())
      for (SceneObject* c : parent->children())
        if (!c->destroyed()) out.push_back(c);
    return out;
  }
};

}  // namespace cb::test
