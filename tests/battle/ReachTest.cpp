// Every unit type comes into striking distance of every other type: the real unit templates of
// both sides, one attacker type per case against a lane of each target type, at level 1 and at
// a high level, on open ground and with a rock between the two. Both units keep fighting (the
// target with its own, often longer, reach walks up and strikes too), but neither can die, so
// the only question is whether the attacker closes in to its own reach and stays there.
//
// The reach test is the unit's own: the distance between the two positions no more than the
// attacker's stopping distance, as its movement and attack step tests it.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/Character.h"
#include "battle/Stats.h"
#include "battle/UnitTestSupport.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/Assets.h"

namespace cb {
namespace {

using json = nlohmann::json;

/// The player's unit types, by template key, as the roster lists them; and the skeleton.
std::vector<std::string> unitKeys() {
  std::vector<std::string> keys;
  const json roster = Assets::readJson("templates/roster.json");
  for (const json& path : roster["components"][0]["PlayerCharacters"]) {
    const std::string p = path.get<std::string>();  // templates/units/<key>.json
    keys.push_back(p.substr(p.rfind('/') + 1, p.size() - p.rfind('/') - 6));
  }
  keys.push_back("skeleton");
  return keys;
}

/// The engage radius of a unit template (how near an enemy must be to be chased).
float engageRadius(const std::string& key) {
  const json t = Assets::readJson("templates/units/" + key + ".json");
  for (const json& c : t["components"])
    if (c["type"] == "Character") return c.value("minAttackDistance", 10.f);
  return 10.f;
}

struct ReachCase {
  std::string attacker;
  int level;
  bool rock;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.attacker << " at level " << c.level << (c.rock ? " round a rock" : " on open ground");
}

std::string caseName(const testing::TestParamInfo<ReachCase>& info) {
  return info.param.attacker + "_level" + std::to_string(info.param.level) + (info.param.rock ? "_rock" : "_open");
}

constexpr float kLaneSpacing = 60.f;  // far beyond every engage radius: lanes never meet
constexpr float kHealth = 1e7f;       // nobody falls during the case
/// Seconds within which the attacker must have come into reach: the slowest type covering its
/// start distance and a detour round the rock, with a wizard's casting pause on top.
constexpr float kReachSeconds = 30.f;
/// The fight goes on this long after the last attacker came into reach; it must still be there.
constexpr float kHoldSeconds = 5.f;

class UnitReach : public test::BattleField, public testing::WithParamInterface<ReachCase> {};

TEST_P(UnitReach, ComesIntoReachOfEveryTypeAndStays) {
  const ReachCase& c = GetParam();
  const std::vector<std::string> keys = unitKeys();
  // The two start inside the attacker's engage radius, so it chases from the first frame; each
  // unit's march point (it has no castle) is the other's start, so the target comes on too.
  const float start = engageRadius(c.attacker) - 1.f;

  json objects = json::array();
  objects.push_back({{"name", "Lanes"}});
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const float x = float(k) * kLaneSpacing - float(keys.size()) * kLaneSpacing * 0.5f;
    const glm::vec3 a{x, 0.f, -start * 0.5f}, b{x, 0.f, start * 0.5f};
    const auto unit = [&](const std::string& side, const std::string& key, const std::string& name, glm::vec3 at,
                          glm::vec3 marchTo) {
      json u = {{"template", "templates/" + side + "/" + key + ".json"},
                {"name", name},
                {"transform", {{"position", test::vec(at)}}},
                {"set",
                 {{"Character",
                   // Wizards still stop to cast, but raise nobody who would crowd the lane.
                   {{"castleAttackPosition", test::vec(marchTo)}, {"lives", kHealth}, {"skeletonAmount", 0}}}}}};
      // Skeletons have no record: their health is their behaviour's own.
      if (key != "skeleton")
        u["set"]["Stats"] = {{"isPlayer", false}, {"level", c.level}, {"b_health", kHealth}};
      return u;
    };
    objects.push_back(unit("units", c.attacker, "Attacker " + keys[k], a, b));
    objects.push_back(unit("enemies", keys[k], "Target " + keys[k], b, a));
    if (c.rock)
      // Across the line between the two, wider than any reach of a unit that must walk round it.
      objects.push_back({{"name", "Rock " + keys[k]},
                         {"transform", {{"position", {x, 0, 0}}}},
                         {"components",
                          {{{"type", "BoxCollider"}, {"center", {0, 1.5, 0}}, {"size", {8, 3, 2}}},
                           {{"type", "NavMeshObstacle"}, {"center", {0, 1.5, 0}}, {"size", {8, 3, 2}}}}}});
  }
  // A ground wide enough for every lane.
  json all = json::array();
  all.push_back({{"name", "Ground"},
                 {"tag", "Battle ground"},
                 {"transform", {{"position", {0, -0.5, 0}}}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {float(keys.size() + 1) * kLaneSpacing, 1, 80}}}}}});
  all.push_back({{"name", "Manager"}});
  for (json& o : objects) all.push_back(std::move(o));
  te.load(json{{"objects", all}}.dump());
  te.frames(1);
  Manager::canStart = true;

  struct Lane {
    std::string target;
    Character* attacker;
    SceneObject* targetObject;
    float reachedAt = -1.f;
  };
  std::vector<Lane> lanes;
  for (const std::string& key : keys) {
    Character* a = ch("Attacker " + key);
    SceneObject* t = obj("Target " + key);
    ASSERT_TRUE(a && a->agent && t) << key;
    lanes.push_back({key, a, t});
  }
  const auto inReach = [](const Lane& l) {
    const float d = glm::distance(l.attacker->transform().position(), l.targetObject->transform.position());
    return d <= l.attacker->agent->stoppingDistance;
  };

  float t = 0.f;
  bool allReached = false;
  while (t < kReachSeconds && !allReached) {
    te.frames(1);
    t += test::kFrame;
    allReached = true;
    for (Lane& l : lanes) {
      if (l.reachedAt < 0.f && inReach(l)) l.reachedAt = t;
      allReached = allReached && l.reachedAt >= 0.f;
    }
  }
  te.run(kHoldSeconds);

  for (const Lane& l : lanes) {
    const float d = glm::distance(l.attacker->transform().position(), l.targetObject->transform.position());
    EXPECT_GE(l.reachedAt, 0.f) << c.attacker << " never came within its reach "
                                << l.attacker->agent->stoppingDistance << " of a " << l.target << " in "
                                << kReachSeconds << " s; it stands " << d << " away";
    if (l.reachedAt >= 0.f) {
      EXPECT_TRUE(inReach(l)) << c.attacker << " came within reach of a " << l.target << " after " << l.reachedAt
                              << " s but stands " << d << " away (reach " << l.attacker->agent->stoppingDistance
                              << ") " << kHoldSeconds << " s later";
    }
  }
}

std::vector<ReachCase> reachCases() {
  std::vector<ReachCase> cases;
  for (const std::string& key : unitKeys())
    for (const int level : {1, 10})
      for (const bool rock : {false, true}) cases.push_back({key, level, rock});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryType, UnitReach, testing::ValuesIn(reachCases()), caseName);

}  // namespace
}  // namespace cb
