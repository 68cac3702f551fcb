#pragma once
// A small battlefield for the unit behaviour tests: a ground box tagged "Battle ground"
// (so the navigation mesh builds), the object "Manager", castles and units
// built from JSON, and the battle's shared state reset around each test.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "battle/Character.h"
#include "battle/CharacterManager.h"
#include "battle/Manager.h"
#include "battle/Mobile.h"
#include "platform/core/SceneObject.h"
#include "support/TestEngine.h"

namespace cb::test {

using json = nlohmann::json;

/// Idle, walk, attack and die, with the parameters the unit behaviour sets.
inline json unitController(float attackLength = 0.8f) {
  return {{"parameters",
           {{"Idle", "bool"}, {"Attacking", "bool"}, {"Spawning", "bool"}, {"Start", "trigger"}, {"Die", "trigger"}}},
          {"states",
           {{{"name", "Idle"}, {"length", 1.0}},
            {{"name", "Walk"}, {"length", 1.0}},
            {{"name", "Attack"}, {"length", attackLength}},
            {{"name", "Die"}, {"length", 1.0}, {"loop", false}}}},
          {"transitions",
           {{{"from", "Idle"}, {"to", "Walk"}, {"conditions", {{{"parameter", "Start"}}}}},
            {{"from", "Idle"}, {"to", "Attack"}, {"conditions", {{{"parameter", "Attacking"}, {"is", true}}}}},
            {{"from", "Walk"}, {"to", "Attack"}, {"conditions", {{{"parameter", "Attacking"}, {"is", true}}}}},
            {{"from", "Attack"}, {"to", "Walk"}, {"conditions", {{{"parameter", "Attacking"}, {"is", false}}}}},
            {{"to", "Die"}, {"conditions", {{{"parameter", "Die"}}}}}}}};
}

inline json vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

/// Field values merged over defaults: `over` wins.
inline json merged(json base, const json& over) {
  if (over.is_object()) base.merge_patch(over);
  return base;
}

struct TestUnit {
  std::string name;
  std::string tag = "Knight";  ///< "Knight" or "Enemy"
  glm::vec3 position{0.f};
  json character = json::object();  ///< Character fields over the defaults
  json stats = nullptr;             ///< Stats fields; null: no record
  json agent = json::object();      ///< NavAgent fields; null: no agent
  json extra = json::array();       ///< More components
  float attackLength = 0.8f;        ///< Seconds of one attack cycle
};

/// A unit as the templates build one: record, behaviour, agent, shape, kinematic body, animator,
/// and the children "Health" > "Healthbar", "selected object", "dust" and a level label.
inline json unit(const TestUnit& u) {
  const bool player = u.tag == "Knight";
  const std::string at = "@/" + u.name + "/";
  json character = merged({{"type", "Character"},
                           {"attackTag", player ? "Enemy" : "Knight"},
                           {"attackCastleTag", player ? "Enemy Castle" : "Player Castle"},
                           {"lives", 100},
                           {"damage", 10},
                           {"minAttackDistance", 10},
                           {"castleStoppingDistance", 2},
                           {"levelObj", at + "Level"},
                           {"LevelText1", at + "Level/T1"},
                           {"LevelText2", at + "Level/T2"}},
                          u.character);
  json comps = json::array();
  if (!u.stats.is_null()) comps.push_back(merged({{"type", "Stats"}}, u.stats));
  comps.push_back(character);
  if (!u.agent.is_null()) comps.push_back(merged({{"type", "NavAgent"}, {"radius", 0.5}}, u.agent));
  comps.push_back({{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2.0}, {"center", {0, 1, 0}}});
  comps.push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}});
  comps.push_back({{"type", "Animator"}, {"controller", unitController(u.attackLength)}});
  for (const json& c : u.extra) comps.push_back(c);
  return {{"name", u.name},
          {"tag", u.tag},
          {"transform", {{"position", vec(u.position)}}},
          {"components", comps},
          {"children",
           {{{"name", "Health"},
             {"transform", {{"position", {0, 2.5, 0}}}},
             {"children", {{{"name", "Healthbar"}, {"components", {{{"type", "Slider"}}}}}}}},
            {{"name", "selected object"}},
            {{"name", "dust"}, {"components", {{{"type", "ParticleSystem"}, {"playOnCreate", false}}}}},
            {{"name", "Level"},
             {"active", false},
             {"children",
              {{{"name", "T1"}, {"components", {{{"type", "Text"}}}}},
               {{"name", "T2"}, {"components", {{{"type", "Text"}}}}}}}}}}};
}

inline json castle(const std::string& name, const std::string& tag, glm::vec3 position, float lives, float size) {
  return {{"name", name},
          {"tag", tag},
          {"transform", {{"position", vec(position)}}},
          {"components", {{{"type", "Castle"}, {"lives", lives}, {"size", size}}}}};
}

/// Resets the battle's shared state, as a battle start and the start of a run would.
inline void resetBattleState() {
  Manager::canStart = Manager::victory = Manager::gameOver = false;
  Manager::enemiesKilled = Manager::playersKilled = 0;
  CharacterManager::gold = 0;
  CharacterManager::target.reset();
  Mobile::selectionModeMove = false;
}

class BattleField : public ::testing::Test {
 protected:
  void SetUp() override { resetBattleState(); }
  void TearDown() override { resetBattleState(); }

  /// Loads the ground (100 x 100, top at y = 0), "Manager" and `objects`, and runs the first
  /// frame, in which the units start.
  void load(const std::vector<json>& objects) {
    json all = json::array();
    all.push_back({{"name", "Ground"},
                   {"tag", "Battle ground"},
                   {"transform", {{"position", {0, -0.5, 0}}}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {100, 1, 100}}}}}});
    all.push_back({{"name", "Manager"}});
    for (const json& o : objects) all.push_back(o);
    te.load(json{{"objects", all}}.dump());
    te.frames(1);
  }
  /// An object by path from the root, shown or hidden.
  SceneObject* obj(const std::string& path) { return te.scene().findByPath(path, true); }
  Character* ch(const std::string& name) {
    SceneObject* o = obj(name);
    return o ? o->get<Character>() : nullptr;
  }
  /// Runs frames until `done` holds or `seconds` have passed; whether it held.
  template <class F>
  bool runUntil(F&& done, float seconds) {
    for (int i = 0; i < int(seconds / kFrame); ++i) {
      if (done()) return true;
      te.frames(1);
    }
    return done();
  }

  TestEngine te;
};

/// Horizontal distance, for units whose height the mesh decides.
inline float flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace cb::test
