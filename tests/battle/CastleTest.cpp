// Castles falling, broken models sinking, and enemy waves.

#include <gtest/gtest.h>

#include "battle/Castle.h"
#include "battle/EnemySpawner.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

TEST(CastleTest, FallsToExactlyZeroLosesItsTagAndShowsItsBrokenModel) {
  test::TestEngine te;
  // The broken model starts as an inactive child, and the path in "fracture" points at it inside
  // the castle.
  te.load(R"({"objects": [
    {"name": "Castle", "tag": "Enemy Castle", "transform": {"position": [0, 0, 40]},
     "components": [{"type": "Castle", "lives": 500, "fracture": "@/Castle/Broken"}],
     "children": [{"name": "Broken", "active": false, "components": [{"type": "Destruction"}]}]}]})");
  SceneObject* castleObj = te.scene().find("Castle");
  auto* castle = castleObj->get<Castle>();
  // A Ref turns false once its object is destroyed, whereas the raw pointer would dangle.
  Ref<SceneObject> castleRef(castleObj);
  te.frames(1);
  // Goes straight past zero, as a heavy hit would; a single frame has to be enough for the fall.
  castle->lives = -3;
  te.frames(1);
  EXPECT_FALSE(castleRef) << "the fallen castle is destroyed";
  EXPECT_TRUE(te.scene().findAllWithTag("Enemy Castle").empty());
  SceneObject* broken = te.scene().find("Broken");
  ASSERT_NE(broken, nullptr) << "the broken model is shown and detached";
  EXPECT_EQ(broken->parent(), nullptr);
  // Local zero under a castle at z 40 must become world z 40, so detaching keeps the world
  // position.
  EXPECT_EQ(broken->transform.position(), glm::vec3(0, 0, 40));
}

TEST(CastleTest, BrokenModelSinksHalfAUnitEveryFifthOfASecondThenGoes) {
  test::TestEngine te;
  SceneObject* model = te.scene().createObject("Broken");
  // One step from here ends at -20.3, deep enough for the model to go, so the removal can be timed
  // without a long descent.
  model->transform.setLocalPosition({0, -19.8f, 0});
  model->add<Destruction>();
  Ref<SceneObject> ref(model);
  te.frames(1);
  EXPECT_NEAR(model->transform.position().y, -20.3f, 1e-5);
  te.run(0.6f);  // the 0.2 s step wait, then 0.5 s
  EXPECT_TRUE(ref);
  te.run(0.15f);
  EXPECT_FALSE(ref);

  SceneObject* tall = te.scene().createObject("Tall");
  tall->add<Destruction>();
  // Steps at 0, 0.2 and so on up to 2.0 s make 11, and 11 * 0.5 = 5.5. At that depth the model
  // still exists.
  te.run(2.01f);
  EXPECT_NEAR(tall->transform.position().y, -5.5f, 1e-4) << "a step at once, then one every 0.2 s";
}

struct Waves : ::testing::Test {
  test::TestEngine te;
  EnemySpawner* spawner = nullptr;
  void make(int points, bool random, int count, int extra) {
    std::string objs;
    for (int i = 0; i < points; ++i)
      objs += R"({"name": "P)" + std::to_string(i) + R"(", "tag": "Enemy spawn position", "transform": {"position": [)" +
              std::to_string(i * 10) + ", 0, 0]}},";
    te.load(R"({"objects": [)" + objs + R"({"name": "Spawner"}]})");
    SceneObject* s = te.scene().find("Spawner");
    // Kept inactive while the fields are filled in, so the spawner starts with the test's counts
    // and waits.
    s->setActive(false);
    spawner = s->add<EnemySpawner>();
    spawner->enemies = {Template::fromJson("enemy.json", nlohmann::json::parse(R"({"name": "Orc", "tag": "Enemy"})"))};
    spawner->startEnemyCount = count;
    spawner->extraEnemiesPerWave = extra;
    spawner->randomSpawnPositions = random;
    spawner->startWait = 1;
    spawner->spawnWait = 0.1f;
    spawner->waveWait = 2;
    s->setActive(true);
  }
  // Spawn point index (by x position) of every enemy, in creation order.
  std::vector<int> origins() {
    std::vector<int> out;
    // Adding 0.5 before the cut to int rounds to the nearest point, so an x of 9.99 still counts
    // as point 1.
    for (SceneObject* o : te.scene().findAllWithTag("Enemy")) out.push_back(int(o->transform.position().x / 10 + 0.5f));
    return out;
  }
};

TEST_F(Waves, GrowByTheExtraCountAndTakeSpawnPointsInTurn) {
  make(3, false, 3, 2);
  te.run(0.9f);
  EXPECT_TRUE(origins().empty()) << "nothing before startWait";
  // Waves of 3, 5, 7 units: wave k lasts count * 0.1 s and is followed by 2 s.
  te.run(0.1f + 0.35f + 2.f + 0.55f + 2.f + 0.75f);
  // The point changes per wave, not per unit. The run ends at 6.65 s: the third wave starts at 5.8
  // s and places its last unit at about 6.4 s, and a fourth would not start before 8.5 s.
  EXPECT_EQ(origins(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
  // The loaded scene has no "Enemies" object, so the spawner must have made this parent for its
  // units.
  EXPECT_EQ(te.scene().find("Enemies")->children().size(), 15u);
}

TEST_F(Waves, RandomChoiceWithOnePointAlwaysUsesIt) {
  make(1, true, 4, 0);
  te.run(1.5f);
  EXPECT_EQ(origins(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Waves, NoSpawnPointsMeansNoReinforcements) {
  make(0, false, 4, 1);
  // Long enough for several waves after the 1 s start wait.
  te.run(10.f);
  EXPECT_TRUE(origins().empty());
}

TEST_F(Waves, NegativeGrowthShrinksWavesToNothing) {
  make(2, false, 2, -1);
  te.run(1.f + 0.25f);  // wave of 2 from point 0
  te.run(2.f + 0.15f);  // wave of 1 from point 1
  // The count goes 2, 1, 0 and must not spawn again, however many rounds follow.
  te.run(20.f);         // then empty waves
  EXPECT_EQ(origins(), (std::vector<int>{0, 0, 1}));
}

}  // namespace
}  // namespace cb
