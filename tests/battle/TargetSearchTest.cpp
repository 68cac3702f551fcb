// The indexed target search against the literal walk of the target rule, on
// many random battlefields: crowds within a couple of units of the searcher,
// equal distances, candidates marked dead or without a unit behaviour,
// current targets that are near, far, dead, untagged or none, and fields that
// change between searches.

#include <random>

#include <gtest/gtest.h>

#include "battle/Character.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

struct Battlefield {
  test::TestEngine te;
  std::mt19937 rng;
  std::vector<SceneObject*> units;

  explicit Battlefield(unsigned seed) : rng(seed) {}

  /// Coarse coordinates so that ties and the 2-unit boundary come up often.
  float coord(float span) { return float(int(rng() % unsigned(span * 4 + 1))) * 0.25f - span / 2.f; }

  SceneObject* add(float span) {
    SceneObject* o = te.scene().createObject("unit");
    o->setTag(rng() % 2 ? "Enemy" : "Knight");
    o->transform.setPosition({coord(span), rng() % 4 == 0 ? 0.5f : 0.f, coord(span)});
    if (rng() % 10 != 0) o->add<Character>()->dead = rng() % 8 == 0;  // some carry no behaviour
    units.push_back(o);
    return o;
  }

  SceneObject* current(const glm::vec3& from) {
    switch (rng() % 5) {
      case 0: return nullptr;
      case 1: {  // a unit near the searcher, maybe within 2
        SceneObject* near = nullptr;
        for (SceneObject* u : units)
          if (glm::distance(from, u->transform.position()) <= 2.5f && rng() % 2) near = u;
        return near;
      }
      default: return units[rng() % units.size()];
    }
  }

  void stir() {
    for (int i = 0; i < 6; ++i) {
      SceneObject* u = units[rng() % units.size()];
      switch (rng() % 4) {
        case 0: u->transform.setPosition({coord(12.f), 0.f, coord(12.f)}); break;
        case 1: u->setTag(rng() % 2 ? "Enemy" : "Untagged"); break;
        case 2:
          if (auto* c = u->get<Character>()) c->dead = !c->dead;
          break;
        default: add(12.f); break;
      }
    }
  }
};

TEST(TargetSearch, IndexedSearchChoosesWhatTheLiteralWalkChooses) {
  int decided = 0, kept = 0, switched = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Battlefield field(seed);
    const int count = 1 + int(field.rng() % 60);
    const float span = seed % 3 == 0 ? 6.f : seed % 3 == 1 ? 14.f : 60.f;  // crowded to spread out
    for (int i = 0; i < count; ++i) field.add(span);
    Scene& scene = field.te.scene();
    for (int q = 0; q < 40; ++q) {
      const glm::vec3 from{field.coord(span), 0.f, field.coord(span)};
      SceneObject* current = field.current(from);
      SceneObject* literal = Character::chooseTarget(scene.findAllWithTag("Enemy"), from, current);
      SceneObject* indexed = Character::chooseTargetIndexed(scene, "Enemy", from, current);
      ASSERT_EQ(indexed, literal) << "seed " << seed << " query " << q;
      if (literal) ++decided;
      if (literal && literal == current) ++kept;
      if (literal && current && literal != current) ++switched;
      if (q % 8 == 7) field.stir();
    }
  }
  // The fields exercise every branch of the rule, not only the easy one.
  EXPECT_GT(decided, 2000);
  EXPECT_GT(kept, 300);
  EXPECT_GT(switched, 300);
}

}  // namespace
}  // namespace cb
