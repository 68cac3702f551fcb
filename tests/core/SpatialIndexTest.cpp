// The scene's spatial index against a walk over findAllWithTag: the same
// objects near a point in the same order, the same nearest object with ties
// to the earliest, the same count, while objects move, come, change tags, change parents, go
// inactive and are destroyed and freed between and during queries.

#include <algorithm>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "platform/core/Workers.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

std::vector<SceneObject*> walkWithin(Scene& scene, const std::string& tag, const glm::vec3& p, float r) {
  std::vector<SceneObject*> out;
  for (SceneObject* o : scene.findAllWithTag(tag))
    if (glm::distance(p, o->transform.position()) <= r) out.push_back(o);
  return out;
}

SceneObject* walkNearest(Scene& scene, const std::string& tag, const glm::vec3& p) {
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (SceneObject* o : scene.findAllWithTag(tag)) {
    const float d = glm::distance(p, o->transform.position());
    if (d < bestDistance) {
      bestDistance = d;
      best = o;
    }
  }
  return best;
}

/// A field of objects on a coarse grid (so that equal distances happen), changed at random.
struct Field {
  test::TestEngine te;
  std::mt19937 rng;
  std::vector<Ref<SceneObject>> objects;
  const std::vector<std::string> tags{"Knight", "Enemy", "Untagged"};

  explicit Field(unsigned seed) : rng(seed) {}

  float coord(float span) { return float(int(rng() % unsigned(span * 2 + 1))) * 0.5f - span / 2.f; }
  glm::vec3 point(float span = 40.f) { return {coord(span), float(rng() % 3) * 0.5f, coord(span)}; }
  SceneObject* pick() {
    std::vector<SceneObject*> alive;
    for (const Ref<SceneObject>& r : objects)
      if (r) alive.push_back(r.get());
    return alive.empty() ? nullptr : alive[rng() % alive.size()];
  }

  void create() {
    SceneObject* parent = rng() % 6 == 0 ? pick() : nullptr;
    SceneObject* o = te.scene().createObject("o", parent);
    o->setTag(tags[rng() % 2]);
    o->transform.setPosition(point());
    objects.emplace_back(o);
  }

  void change() {
    SceneObject* o = pick();
    if (!o) return create();
    switch (rng() % 9) {
      case 0: case 1: case 2: o->transform.setPosition(point()); break;
      case 3: o->transform.setRotation(Transform::fromEuler({0.f, float(rng() % 360), 0.f})); break;  // moves children
      case 4: o->setTag(tags[rng() % tags.size()]); break;
      case 5: o->setActive(!o->isActive()); break;
      case 6: te.scene().destroy(o); break;
      case 7: o->setParent(rng() % 2 ? nullptr : pick()); break;
      default: create(); break;
    }
  }

  void expectAgreement(int round) {
    Scene& s = te.scene();
    for (int q = 0; q < 12; ++q) {
      const std::string& tag = tags[rng() % 2];
      const glm::vec3 p = point(50.f);
      const float r = float(rng() % 12) * 0.5f;
      std::vector<SceneObject*> got;
      s.spatial().within(tag, p, r, got);
      ASSERT_EQ(got, walkWithin(s, tag, p, r)) << "round " << round << " within " << r << " of " << tag;
      ASSERT_EQ(s.spatial().nearest(tag, p), walkNearest(s, tag, p)) << "round " << round << " nearest " << tag;
      // A hint, of the tag or not, live or not, never changes the answer.
      ASSERT_EQ(s.spatial().nearest(tag, p, pick()), walkNearest(s, tag, p)) << "round " << round << " hinted " << tag;
      const std::vector<SceneObject*> all = s.findAllWithTag(tag);
      for (std::size_t limit : {1u, 2u, 1000u}) {
        SceneObject* first = nullptr;
        ASSERT_EQ(s.spatial().count(tag, limit, &first), std::min(limit, all.size())) << "round " << round;
        if (all.size() == 1) {
          ASSERT_EQ(first, all.front()) << "round " << round;
        }
      }
    }
  }
};

TEST(SpatialIndex, AgreesWithTheTagWalkWhileTheSceneChanges) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Field f(seed);
    for (int i = 0; i < 150; ++i) f.create();
    for (int round = 0; round < 60; ++round) {
      // A few changes between queries (the list of recent changes), many at once now and then
      // (a rebuild), and frames so that destroyed objects are freed.
      const int changes = round % 10 == 9 ? 200 : int(f.rng() % 6);
      for (int c = 0; c < changes; ++c) f.change();
      f.expectAgreement(round);
      if (round % 4 == 3) f.te.frames(1);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(SpatialIndex, SeesMovesOfChildrenThroughTheirParents) {
  test::TestEngine te;
  SceneObject* cart = te.scene().createObject("Cart");
  SceneObject* rider = te.scene().createObject("Rider", cart);
  rider->setTag("Enemy");
  rider->transform.setLocalPosition({1.f, 0.f, 0.f});
  std::vector<SceneObject*> near;
  te.scene().spatial().within("Enemy", {1.f, 0.f, 0.f}, 0.5f, near);
  EXPECT_EQ(near, std::vector<SceneObject*>{rider});
  // Turning the parent swings the child to -x, moving it (+20 on z) takes it away.
  cart->transform.setEulerAngles({0.f, 180.f, 0.f});
  te.scene().spatial().within("Enemy", {-1.f, 0.f, 0.f}, 0.5f, near);
  EXPECT_EQ(near, std::vector<SceneObject*>{rider});
  cart->transform.setPosition({0.f, 0.f, 20.f});
  EXPECT_EQ(te.scene().spatial().nearest("Enemy", {0.f, 0.f, 20.f}), rider);
  te.scene().spatial().within("Enemy", {-1.f, 0.f, 0.f}, 0.5f, near);
  EXPECT_TRUE(near.empty());
}

TEST(SpatialIndex, EqualDistancesGoToTheEarliestObject) {
  test::TestEngine te;
  std::vector<SceneObject*> ring;
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = te.scene().createObject("o");
    o->setTag("Knight");
    const float x = i % 4 == 0 ? 3.f : i % 4 == 1 ? -3.f : 0.f;
    const float z = i % 4 == 2 ? 3.f : i % 4 == 3 ? -3.f : 0.f;
    o->transform.setPosition({x, 0.f, z + float(i / 4) * 100.f});
    ring.push_back(o);
  }
  // Four at exactly 3 from the origin: the first created wins, also after it moves away and back.
  EXPECT_EQ(te.scene().spatial().nearest("Knight", glm::vec3(0.f)), ring[0]);
  ring[0]->transform.setPosition({500.f, 0.f, 0.f});
  EXPECT_EQ(te.scene().spatial().nearest("Knight", glm::vec3(0.f)), ring[1]);
  ring[0]->transform.setPosition({3.f, 0.f, 0.f});
  EXPECT_EQ(te.scene().spatial().nearest("Knight", glm::vec3(0.f)), ring[0]);
}

TEST(SpatialIndex, RebuildsOnlyWhenManyObjectsChanged) {
  test::TestEngine te;
  std::vector<SceneObject*> all;
  for (int i = 0; i < 1000; ++i) {
    SceneObject* o = te.scene().createObject("o");
    o->setTag("Enemy");
    o->transform.setPosition({float(i % 40), 0.f, float(i / 40)});
    all.push_back(o);
  }
  SpatialIndex& index = te.scene().spatial();
  index.nearest("Enemy", glm::vec3(0.f));
  const auto built = index.rebuilds();
  // A handful of moves and turns between queries are looked up in the list of changes.
  for (int i = 0; i < 20; ++i) {
    all[std::size_t(i * 37)]->transform.setPosition({-5.f, 0.f, float(i)});
    all[std::size_t(i * 11)]->transform.setEulerAngles({0.f, 90.f, 0.f});
    EXPECT_EQ(index.nearest("Enemy", {-5.f, 0.f, float(i)}), all[std::size_t(i * 37)]);
  }
  EXPECT_EQ(index.rebuilds(), built);
  // Everyone walking (a physics step) is folded back into the tree once, at the next query,
  // without a rebuild.
  const auto refitted = index.refits();
  for (SceneObject* o : all) o->transform.setPosition(o->transform.position() + glm::vec3(0.f, 0.f, 0.5f));
  for (const glm::vec3 p : {glm::vec3(0.f), glm::vec3(10.f, 0.f, 30.f), glm::vec3(-4.f, 0.f, 5.f)})
    EXPECT_EQ(index.nearest("Enemy", p), walkNearest(te.scene(), "Enemy", p));
  EXPECT_EQ(index.rebuilds(), built);
  EXPECT_EQ(index.refits(), refitted + 1);
  // Newcomers among the walkers have no entry to go back to: that rebuilds.
  SceneObject* late = te.scene().createObject("late");
  late->setTag("Enemy");
  late->transform.setPosition({-3.f, 0.f, -3.f});
  for (SceneObject* o : all) o->transform.setPosition(o->transform.position() + glm::vec3(0.f, 0.f, 0.5f));
  EXPECT_EQ(index.nearest("Enemy", {-3.f, 0.f, -2.f}), late);
  EXPECT_EQ(index.rebuilds(), built + 1);
}

// Rounds of a battle's frames: everyone walks (a refit at the next query), some fall asleep and
// wake, some leave the tag and come back, parents turn and carry their children; every query
// agrees with the walk throughout, across refits and the rebuilds between them. The last field
// holds thousands of each tag, so that a refit looks its walkers up on the workers and a rebuild
// builds the parts of its tree side by side.
TEST(SpatialIndex, AgreesWithTheTagWalkAcrossRefits) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Field f(seed);
    for (int i = 0; i < (seed == 6 ? 5000 : 200); ++i) f.create();
    SpatialIndex& index = f.te.scene().spatial();
    f.expectAgreement(-1);
    const auto refitted = index.refits();
    for (int round = 0; round < 40; ++round) {
      for (const Ref<SceneObject>& r : f.objects) {
        SceneObject* o = r.get();
        if (!o) continue;
        const glm::vec3 step{float(int(f.rng() % 3) - 1) * 0.5f, 0.f, float(int(f.rng() % 3) - 1) * 0.5f};
        switch (f.rng() % 12) {
          case 0: o->setActive(!o->isActive()); break;
          case 1: o->setTag(o->tag() == "Untagged" ? f.tags[f.rng() % 2] : "Untagged"); break;
          case 2: o->transform.setRotation(Transform::fromEuler({0.f, float(f.rng() % 360), 0.f})); break;
          default: o->transform.setPosition(o->transform.position() + step); break;
        }
      }
      f.expectAgreement(round);
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(index.refits(), refitted) << "the walks were folded back into the tree";
  }
}

// Turns of a battle: every "Knight" in creation order asks for its nearest "Enemy" as one of its
// tag, so the first to ask works out everyone's answer on the workers. Between the turns the
// scene changes as in a fight (a few changes, at times none, at times more than the index keeps
// track of, and frames that free the destroyed); each answer, taken from ahead or searched again,
// is the walk's.
TEST(SpatialIndex, AnswersWorkedOutAheadAgreeWithTheWalk) {
  workers::setThreads(4);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Field f(seed);
    for (int i = 0; i < 1200; ++i) f.create();
    Scene& s = f.te.scene();
    SpatialIndex& index = s.spatial();
    const auto taken = index.answersTaken();
    for (int round = 0; round < 12; ++round) {
      int turn = 0;
      // An asker the changes destroyed, re-tagged or put to sleep still asks (and is answered).
      for (SceneObject* asker : s.findAllWithTag("Knight")) {
        const int changes = round % 4 == 3 && turn % 50 == 0 ? 80 : f.rng() % 8 == 0 ? 1 : 0;
        for (int c = 0; c < changes; ++c) f.change();
        const glm::vec3 p = asker->transform.position();
        ASSERT_EQ(index.nearest("Enemy", p, f.pick(), asker), walkNearest(s, "Enemy", p))
            << "round " << round << " turn " << turn;
        ++turn;
      }
      // Between the rounds everyone walks a little, as a physics step would. Every other round
      // the objects that may be are written untold and told all at once, as the navigation does
      // on the workers (a null for each of the others, which are moved one at a time after).
      // Every fourth round only those walk: the tree's entries take their new places, and no
      // list of moves is left to be folded back.
      const bool atOnce = round % 2 == 1, onlyAtOnce = round % 4 == 1;
      std::vector<SceneObject*> told, byOne;
      for (const Ref<SceneObject>& r : f.objects)
        if (SceneObject* o = r.get(); o && f.rng() % 2 == 0) {
          const bool alone = !o->parent() && !index.indexesBelow(*o);
          if (onlyAtOnce && !alone) continue;
          const glm::vec3 to = o->transform.position() + glm::vec3(0.5f, 0.f, 0.f);
          if (atOnce && alone) {
            told.push_back(o->transform.setPositionUntold(to) ? o : nullptr);
          } else {
            told.push_back(nullptr);
            byOne.push_back(o);
          }
        }
      index.movedInTurn(told);
      for (SceneObject* o : byOne) o->transform.setPosition(o->transform.position() + glm::vec3(0.5f, 0.f, 0.f));
      if (round % 3 == 2) f.te.frames(1);
    }
    EXPECT_GT(index.answersTaken(), taken) << "turns take the answers worked out ahead";
  }
  workers::setThreads(0);
}

}  // namespace
}  // namespace cb
